#!/usr/bin/env bash
# Runs benchmark programs in the test environment of scripts/run-tests.sh: builds, starts a
# throwaway database server (port $VELMORA_TEST_PGPORT), builds the test template database once,
# then runs each argument as a shell command line with the environment the tests get, e.g.
#   tests/bench/run-benches.sh 'build/tests/bench_work_orders' 'build/tests/bench_parts 100000'
# Each benchmark makes its own database from the template, as a test does.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
[ "${VELMORA_BENCH_NO_BUILD:-0}" = 1 ] || "$ROOT/scripts/build.sh"

umask 077
if [ "$(id -u)" -eq 0 ]; then
  SERVERDIR="$(mktemp -d /tmp/velmora-benchserver.XXXXXX)"
  chown postgres:postgres "$SERVERDIR"
  chmod 0711 "$SERVERDIR"
else
  SERVERDIR="$BUILD/benchserver"
  rm -rf "$SERVERDIR"
  mkdir -p "$SERVERDIR"
fi
export VELMORA_PGDATA="$SERVERDIR/pg"
export VELMORA_PGPORT="${VELMORA_TEST_PGPORT:-55433}"
export VELMORA_PG_THROWAWAY=1
cleanup() {
  "$ROOT/scripts/pgserver.sh" destroy || true
  rm -rf "$SERVERDIR"
}
trap cleanup EXIT
# The programs' own login: the server takes it with the client certificate that pgserver.sh
# issues for it (VELMORA_APP_DB_CERT_FILE, VELMORA_APP_DB_KEY_FILE), not with its password.
export VELMORA_APP_DB_USER=velmoraqwe
"$ROOT/scripts/pgserver.sh" start
eval "$("$ROOT/scripts/pgserver.sh" env)"
export VELMORA_DB_HOST VELMORA_DB_PORT VELMORA_DB_ADMIN VELMORA_DB_ADMIN_PASSWORD_FILE VELMORA_DB_CA_FILE \
    VELMORA_APP_DB_CERT_FILE VELMORA_APP_DB_KEY_FILE

mkdir -p "$BUILD/testsecrets"
export VELMORA_APP_DB_PASSWORD_FILE="$BUILD/testsecrets/bench-app.pass"
head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$VELMORA_APP_DB_PASSWORD_FILE"
export VELMORA_UPDATE_DB_USER=rqinyqueby
export VELMORA_UPDATE_DB_PASSWORD_FILE="$BUILD/testsecrets/bench-update.pass"
head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$VELMORA_UPDATE_DB_PASSWORD_FILE"


# The publisher's key pair of this run, for the update program's benchmark.
rm -f "$BUILD/testsecrets/bench-update-sign.key" "$BUILD/testsecrets/bench-update-sign.pub"
"$BUILD/updater/velmora-sign-module" keygen "$BUILD/testsecrets/bench-update-sign.key" "$BUILD/testsecrets/bench-update-sign.pub"
export VELMORA_UPDATE_PUBLIC_KEY_FILE="$BUILD/testsecrets/bench-update-sign.pub"
export VELMORA_TEST_UPDATE_SIGNING_KEY="$BUILD/testsecrets/bench-update-sign.key"

export VELMORA_TEST_TEMPLATE=velmora_tpl
"$BUILD/core/velmora-dbinstall" --database "$VELMORA_TEST_TEMPLATE" --demo \
    --app-user "$VELMORA_APP_DB_USER" --app-password-file "$VELMORA_APP_DB_PASSWORD_FILE" \
    --update-user "$VELMORA_UPDATE_DB_USER" --update-password-file "$VELMORA_UPDATE_DB_PASSWORD_FILE" >/dev/null

export QT_QPA_PLATFORM=offscreen
cd "$ROOT"
for cmd in "$@"; do
  echo "== $cmd (load average: $(cut -d' ' -f1-3 /proc/loadavg), $(nproc) cores)"
  bash -c "$cmd"
done
