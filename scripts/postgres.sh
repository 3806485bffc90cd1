#!/usr/bin/env bash
# Starts the local PostgreSQL cluster for the tests and prints the one line
#   export ZENTRAVO_TEST_PG_URL=postgresql://zentravo:zentravo@127.0.0.1:PORT/zentravo_test
# for `eval "$(scripts/postgres.sh)"`. Everything else goes to stderr. When no
# server can be started it warns, prints nothing and still succeeds: the tests
# then skip their PostgreSQL cases. Cheap to run again.
set -uo pipefail

role=zentravo
password=zentravo
database=zentravo_test

say() { echo "postgres.sh: $*" >&2; }
give_up() {
  say "warning: $* - the PostgreSQL tests will be skipped"
  exit 0
}

command -v pg_lsclusters >/dev/null 2>&1 || give_up "PostgreSQL is not installed (scripts/deps.sh installs it)"

# The newest cluster: "15 main 5432 down postgres ...".
read -r version cluster port status _ < <(pg_lsclusters --no-header 2>/dev/null | sort -V | tail -n 1)
[[ -n ${version:-} ]] || give_up "no PostgreSQL cluster found (pg_createcluster creates one)"

if [[ $status != online* ]]; then
  say "starting cluster $version/$cluster on port $port"
  pg_ctlcluster "$version" "$cluster" start >&2 || give_up "pg_ctlcluster $version $cluster start failed"
fi

ready=0
for _ in $(seq 1 60); do
  if pg_isready -q -h 127.0.0.1 -p "$port"; then
    ready=1
    break
  fi
  sleep 0.5
done
((ready)) || give_up "the server on 127.0.0.1:$port did not become ready within 30 s"

as_postgres() { runuser -u postgres -- psql -X -q -v ON_ERROR_STOP=1 -p "$port" "$@"; }

has_role=$(as_postgres -tA -c "SELECT 1 FROM pg_roles WHERE rolname = '$role'") ||
  give_up "cannot reach the server as user postgres"
if [[ $has_role != 1 ]]; then
  say "creating role $role"
  as_postgres -c "CREATE ROLE $role LOGIN PASSWORD '$password'" >&2 || give_up "cannot create role $role"
fi
has_database=$(as_postgres -tA -c "SELECT 1 FROM pg_database WHERE datname = '$database'") ||
  give_up "cannot list databases"
if [[ $has_database != 1 ]]; then
  say "creating database $database"
  as_postgres -c "CREATE DATABASE $database OWNER $role" >&2 || give_up "cannot create database $database"
fi

echo "export ZENTRAVO_TEST_PG_URL=postgresql://$role:$password@127.0.0.1:$port/$database"
