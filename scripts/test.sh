#!/usr/bin/env bash
# Builds everything and runs every test on SQLite and on a throwaway
# PostgreSQL cluster that this script starts and always stops.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${BUILD_DIR:-$ROOT/build-test}

scripts/deps.sh || exit 1

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null || exit 1
cmake --build "$BUILD" || exit 1

PGBIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$PGBIN" ]; then
    echo "PostgreSQL server binaries not found" >&2
    exit 1
fi
PGWORK=$(mktemp -d /tmp/lanyi-pg.XXXXXX)
PGPORT=${LANYI_TEST_PG_PORT:-$((20000 + RANDOM % 20000))}
PGPASS=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
echo "$PGPASS" >"$PGWORK/pwfile"
mkdir -p "$PGWORK/sock"

as_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        su postgres -s /bin/bash -c "$*"
    else
        bash -c "$*"
    fi
}
if [ "$(id -u)" -eq 0 ]; then chown -R postgres "$PGWORK"; fi

stop_pg() {
    as_pg "$PGBIN/pg_ctl -D '$PGWORK/data' -m fast stop" >/dev/null 2>&1 || true
    rm -rf "$PGWORK"
}
trap stop_pg EXIT

as_pg "$PGBIN/initdb -D '$PGWORK/data' -E UTF8 --locale=C.UTF-8 -U postgres --auth-local=trust \
    --auth-host=scram-sha-256 --pwfile='$PGWORK/pwfile'" >"$PGWORK/initdb.log" 2>&1 ||
    { cat "$PGWORK/initdb.log"; exit 1; }
as_pg "$PGBIN/pg_ctl -D '$PGWORK/data' -l '$PGWORK/server.log' \
    -o '-p $PGPORT -c listen_addresses=127.0.0.1 -k $PGWORK/sock -c max_connections=200 -c fsync=off' -w start" >/dev/null ||
    { cat "$PGWORK/server.log"; exit 1; }

export LANYI_TEST_PG="host=127.0.0.1 port=$PGPORT user=postgres password=$PGPASS"
# Tests that stop and restart a server start clusters of their own from here.
export LANYI_TEST_PG_BIN="$PGBIN"
export LANYI_TEST_REQUIRE_PG=1
export QT_QPA_PLATFORM=offscreen

JOBS=${LANYI_TEST_JOBS:-$(nproc)}
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" "$@")
rc=$?
# Every committed fuzz input and every past crash, once, under the sanitizers.
if [ "${LANYI_SKIP_FUZZ_REPLAY:-}" != 1 ]; then
    scripts/fuzz.sh --replay || rc=1
fi
exit $rc
