#!/usr/bin/env python3
"""Runs the real tool headless against the simulated game server once for
each reply datagram size and checks that the player database holds exactly
the server's players: every player the server listed across a status poll is
recorded under his GUID and name, and nothing else is.

  scripts/status-sweep.py                       sizes 600..1500 step 50, 16 bots, 60 s each
  scripts/status-sweep.py --build build-b --jobs 4 --sizes 600,1000

Takes about (sizes / jobs) * (seconds + 20) seconds. Not part of ctest.
Exit code 0 when every size passes.
"""

import argparse
import concurrent.futures
import os
import re
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PASSWORD = "sweep"


def stored_name(raw):
    """The name as the tool keeps it: colour codes ^0..^7 gone, single blanks."""
    return " ".join(re.sub(r"\^[0-7]", "", raw.decode("cp1252")).split())


def control(port, command):
    """One command on the simulator's control channel; the lines of its listing."""
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(command.encode() + b"\n")
        data = b""
        while not data.endswith(b"\n.\n") and data != b".\n":
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    return [line for line in data.split(b"\n")[:-2]]


def players(port):
    """guid -> stored name of every occupied slot but the democlient's."""
    listed = {}
    for line in control(port, "players"):
        slot, guid, _ping, name = line.split(b" ", 3)
        if name == b"democlient":
            continue
        listed[guid.decode()] = stored_name(name)
    return listed


def run_size(size, args, tool, sim):
    home = tempfile.mkdtemp(prefix="zentravo-sweep-%d-" % size)
    sim_log = open(os.path.join(home, "gamesim.out"), "wb")
    server = subprocess.Popen([sim, "--bots", str(args.bots), "--datagram-size", str(size), "--seed",
                               str(args.seed), "--password", PASSWORD, "--map-seconds", "600"],
                              stdout=subprocess.PIPE, stderr=sim_log)
    ready = server.stdout.readline().decode()
    # Keep the simulator's output drained so it never blocks on a full pipe.
    threading.Thread(target=lambda: sim_log.write(server.stdout.read()), daemon=True).start()
    fields = dict(f.split("=", 1) for f in ready.split()[1:])
    rcon, http, ctl, path = fields["rcon"], fields["http"], int(fields["control"]), fields["log"]
    subprocess.run([tool, "configure", "--home", home, "--server", "127.0.0.1:" + rcon, "--password", PASSWORD,
                    "--log-url", "http://127.0.0.1:%s%s" % (http, path), "--slots", "18", "--name", "Sweep"],
                   check=True, stdout=subprocess.DEVNULL)
    tool_out = open(os.path.join(home, "zentravo.out"), "wb")
    daemon = subprocess.Popen([tool, "--headless", "--home", home], stdout=tool_out, stderr=subprocess.STDOUT)

    seen = {}  # every player listed at any moment: guid -> names
    try:
        start = time.monotonic()
        while time.monotonic() - start < args.seconds:
            for guid, name in players(ctl).items():
                seen.setdefault(guid, set()).add(name)
            time.sleep(0.5)
        before = players(ctl)
        time.sleep(args.poll_wait)  # at least one status poll later
        after = players(ctl)
        for guid, name in after.items():
            seen.setdefault(guid, set()).add(name)
    finally:
        daemon.send_signal(signal.SIGTERM)
        try:
            daemon.wait(15)
        except subprocess.TimeoutExpired:
            daemon.kill()
        server.send_signal(signal.SIGTERM)
        server.wait(15)

    db = sqlite3.connect(os.path.join(home, "Data", "playerdb.sqlite"))
    records = [(str(guid), name) for guid, name in db.execute("SELECT guid, UserName FROM playerdb ORDER BY ID")]
    db.close()

    recorded = {}
    problems = []
    for guid, name in records:
        if guid in recorded:
            problems.append("two records for GUID %s" % guid)
        recorded[guid] = name
        if guid not in seen:
            problems.append("record of no player: %s %r" % (guid, name))
        elif name not in seen[guid]:
            problems.append("record %s named %r, the player is %r" % (guid, name, sorted(seen[guid])))
    # Listed before and after a poll: the tool must know him.
    stayed = {g: n for g, n in after.items() if before.get(g) == n and g != "0" and not n.startswith("Unknown")}
    for guid, name in stayed.items():
        if guid not in recorded:
            problems.append("player not recorded: %s %r" % (guid, name))
    log = open(os.path.join(home, "Logs", "Server.txt"), "rb").read().decode("cp1252", "replace")
    return {
        "size": size,
        "records": len(records),
        "stayed": len(stayed),
        "seen": len(seen),
        "exact": set(recorded) == set(seen),
        "problems": problems,
        "timeouts": log.count("retrieving status - timeout"),
        "home": home,
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build", help="build folder under the repository (default build)")
    parser.add_argument("--sizes", default=",".join(str(s) for s in range(600, 1501, 50)))
    parser.add_argument("--bots", type=int, default=16)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--poll-wait", type=float, default=12, help="seconds between the last two looks (one poll)")
    parser.add_argument("--jobs", type=int, default=4)
    args = parser.parse_args()
    build = os.path.join(ROOT, args.build)
    tool = os.path.join(build, "src", "app", "zentravo")
    sim = os.path.join(build, "tools", "gamesim", "zentravo-gamesim")
    for binary in (tool, sim):
        if not os.access(binary, os.X_OK):
            sys.exit("missing %s: build first" % binary)

    sizes = [int(s) for s in args.sizes.split(",")]
    failed = 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for r in pool.map(lambda s: run_size(s, args, tool, sim), sizes):
            ok = not r["problems"]
            failed += not ok
            print("datagram %4d: %s  %2d records, %2d players listed across the last poll, %2d players seen, "
                  "records %s the players seen, %d status time-out reports  (%s)"
                  % (r["size"], "PASS" if ok else "FAIL", r["records"], r["stayed"], r["seen"],
                     "equal" if r["exact"] else "within", r["timeouts"], r["home"]), flush=True)
            for p in r["problems"]:
                print("    " + p, flush=True)
    print("%d of %d sizes passed" % (len(sizes) - failed, len(sizes)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
