#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway database server, builds the test
# template database once and runs every test with CTest.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"
# Subsystems reach each other only through their public headers.
"$ROOT/scripts/check-boundaries.sh"

umask 077
# The throwaway server of this run. Run as root, the server runs as the postgres user, which
# may not be able to enter the checkout (a private folder of root): its data then lives in a
# folder of its own under /tmp, made for this run and removed at the end.
if [ "$(id -u)" -eq 0 ]; then
  SERVERDIR="$(mktemp -d /tmp/velmora-testserver.XXXXXX)"
  chown postgres:postgres "$SERVERDIR"
  chmod 0711 "$SERVERDIR"
else
  SERVERDIR="$BUILD/testserver"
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
# The server's module of this build (wrong passwords at the server counted, own role changes
# refused); the throwaway server caps no address, as every test connects from 127.0.0.1.
export VELMORA_PG_AUTH_MODULE="$BUILD/core/pgmodule/velmora_auth.so"
"$ROOT/scripts/pgserver.sh" start
eval "$("$ROOT/scripts/pgserver.sh" env)"
export VELMORA_DB_HOST VELMORA_DB_PORT VELMORA_DB_ADMIN VELMORA_DB_ADMIN_PASSWORD_FILE VELMORA_DB_CA_FILE \
    VELMORA_APP_DB_CERT_FILE VELMORA_APP_DB_KEY_FILE

# The password of the programs' login for this run, fresh (0600 from the start).
mkdir -p "$BUILD/testsecrets"
export VELMORA_APP_DB_PASSWORD_FILE="$BUILD/testsecrets/app.pass"
head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$VELMORA_APP_DB_PASSWORD_FILE"

# The update program's login, reaching the module tables only.
export VELMORA_UPDATE_DB_USER=rqinyqueby
export VELMORA_UPDATE_DB_PASSWORD_FILE="$BUILD/testsecrets/update.pass"
head -c 18 /dev/urandom | base64 | tr -d '/+=\n' > "$VELMORA_UPDATE_DB_PASSWORD_FILE"

# The publisher's key pair of this run: the programs check modules with the public key; the
# update tests sign what they publish with the private one.
rm -f "$BUILD/testsecrets/update-sign.key" "$BUILD/testsecrets/update-sign.pub"
"$BUILD/updater/velmora-sign-module" keygen "$BUILD/testsecrets/update-sign.key" "$BUILD/testsecrets/update-sign.pub"
export VELMORA_UPDATE_PUBLIC_KEY_FILE="$BUILD/testsecrets/update-sign.pub"
export VELMORA_TEST_UPDATE_SIGNING_KEY="$BUILD/testsecrets/update-sign.key"

export VELMORA_TEST_TEMPLATE=velmora_tpl
"$BUILD/core/velmora-dbinstall" --database "$VELMORA_TEST_TEMPLATE" --demo \
    --app-user "$VELMORA_APP_DB_USER" --app-password-file "$VELMORA_APP_DB_PASSWORD_FILE" \
    --update-user "$VELMORA_UPDATE_DB_USER" --update-password-file "$VELMORA_UPDATE_DB_PASSWORD_FILE" >/dev/null

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --parallel "${VELMORA_JOBS:-$(nproc)}" --timeout 600 "$@"
