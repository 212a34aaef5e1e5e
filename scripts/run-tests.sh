#!/usr/bin/env bash
# Installs what is missing, builds, starts a throwaway database server, builds the test
# template database once and runs every test with CTest.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh"

export VELMORA_PGDATA="$BUILD/testserver/pg"
export VELMORA_PGPORT="${VELMORA_TEST_PGPORT:-55433}"
"$ROOT/scripts/pgserver.sh" destroy
cleanup() { "$ROOT/scripts/pgserver.sh" destroy || true; }
trap cleanup EXIT
"$ROOT/scripts/pgserver.sh" start
eval "$("$ROOT/scripts/pgserver.sh" env)"
export VELMORA_DB_HOST VELMORA_DB_PORT VELMORA_DB_ADMIN VELMORA_DB_ADMIN_PASSWORD_FILE

# The programs' own login for this run, with a fresh password.
export VELMORA_APP_DB_USER=velmoraqwe
export VELMORA_APP_DB_PASSWORD_FILE="$BUILD/testserver/app.pass"
head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$VELMORA_APP_DB_PASSWORD_FILE"
chmod 600 "$VELMORA_APP_DB_PASSWORD_FILE"

# The update program's login, reaching the module tables only.
export VELMORA_UPDATE_DB_USER=rqinyqueby
export VELMORA_UPDATE_DB_PASSWORD_FILE="$BUILD/testserver/update.pass"
head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$VELMORA_UPDATE_DB_PASSWORD_FILE"
chmod 600 "$VELMORA_UPDATE_DB_PASSWORD_FILE"

export VELMORA_TEST_TEMPLATE=velmora_tpl
"$BUILD/core/velmora-dbinstall" --database "$VELMORA_TEST_TEMPLATE" --demo \
    --app-user "$VELMORA_APP_DB_USER" --app-password-file "$VELMORA_APP_DB_PASSWORD_FILE" \
    --update-user "$VELMORA_UPDATE_DB_USER" --update-password-file "$VELMORA_UPDATE_DB_PASSWORD_FILE" >/dev/null

export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --parallel "${VELMORA_JOBS:-$(nproc)}" --timeout 600 "$@"
