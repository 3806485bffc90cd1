#!/usr/bin/env bash
# Builds the Debian package from a built tree and checks it: its control data,
# every file it installs, the program it carries answering --version, and
# the systemd unit (systemd-analyze verify, when systemd is there). As root
# with CI set, it is also installed with dpkg -i and removed with dpkg -r.
# Usage: check-deb.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/zentravo_*.deb)
version=$(dpkg-deb -f "$deb" Version)

[[ $(dpkg-deb -f "$deb" Package) == zentravo ]] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6core6 libqt6network6 libqt6sql6 libqt6sql6-sqlite libqt6gui6 libqt6widgets6; do
  [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
done
info=$(dpkg-deb --info "$deb")
for script in postinst prerm postrm; do
  grep -q " $script " <<<"$info" || fail "no $script"
done

# Every file the package installs, and nothing else.
expected="./usr/bin/zentravo
./usr/lib/systemd/system/zentravo@.service
./usr/share/doc/zentravo/README.md
./usr/share/man/man1/zentravo.1
./usr/share/zentravo/Data/Settings.txt"
files=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $6}' | sort)
[[ "$files" == "$expected" ]] || fail "package files:
$files"

dpkg-deb -x "$deb" "$work/root"
out=$("$work/root/usr/bin/zentravo" --version)
[[ "$out" == "zentravo $version" ]] || fail "--version says '$out', the package is $version"
unit="$work/root/usr/lib/systemd/system/zentravo@.service"
grep -qx 'ExecStart=/usr/bin/zentravo --headless --home /var/lib/zentravo/%i' "$unit" || fail "ExecStart"
grep -qx 'RestartPreventExitStatus=2 3' "$unit" || fail "RestartPreventExitStatus"
grep -qx 'User=zentravo' "$unit" || fail "User"
cmp -s "$work/root/usr/share/zentravo/Data/Settings.txt" "$(dirname "$0")/../data/Data/Settings.txt" || fail "Settings.txt template"

if command -v systemd-analyze >/dev/null; then
  # The unit as it would run, with the program where this check unpacked it.
  mkdir -p "$work/units"
  sed "s|/usr/bin/zentravo|$work/root/usr/bin/zentravo|" "$unit" >"$work/units/zentravo@.service"
  # Any remark (an unknown option, a value it ignores) counts as a fault.
  if ! systemd-analyze verify --man=no "$work/units/zentravo@check.service" >"$work/verify.log" 2>&1 \
      || [[ -s "$work/verify.log" ]]; then
    cat "$work/verify.log" >&2
    fail "systemd-analyze verify"
  fi
  echo "unit verified"
fi

if [[ $(id -u) -eq 0 && -n "${CI:-}" ]]; then
  dpkg -i "$deb" >/dev/null
  [[ $(/usr/bin/zentravo --version) == "zentravo $version" ]] || fail "installed --version"
  getent passwd zentravo >/dev/null || fail "no zentravo user"
  [[ $(stat -c %U /var/lib/zentravo) == zentravo ]] || fail "/var/lib/zentravo owner"
  dpkg -r zentravo >/dev/null
  [[ ! -e /usr/bin/zentravo ]] || fail "dpkg -r left the program"
  echo "installed and removed"
fi
echo "package $deb checked"
