#!/usr/bin/env bash
# Installs what is missing, builds, starts the local database server, installs the schema
# and (on first use) the demo data, and opens Velmora.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${VELMORA_BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/install-deps.sh"
"$ROOT/scripts/build.sh" >/dev/null
export VELMORA_APP_DB_USER=velmoraqwe
"$ROOT/scripts/pgserver.sh" start
eval "$("$ROOT/scripts/pgserver.sh" env)"
# The programs see the server's address, the CA its certificate must come from and the client
# certificate their login signs in with; the superuser's login reaches the installer only.
export VELMORA_DB_HOST VELMORA_DB_PORT VELMORA_DB_CA_FILE VELMORA_APP_DB_CERT_FILE VELMORA_APP_DB_KEY_FILE
BASE="$(dirname "$VELMORA_DB_ADMIN_PASSWORD_FILE")"

export VELMORA_APP_DB_PASSWORD_FILE="$BASE/app.pass"
if [ ! -s "$VELMORA_APP_DB_PASSWORD_FILE" ]; then
  (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$VELMORA_APP_DB_PASSWORD_FILE")
fi
# The update program's own login, which reaches the module tables only.
export VELMORA_UPDATE_DB_USER=rqinyqueby
export VELMORA_UPDATE_DB_PASSWORD_FILE="$BASE/update.pass"
if [ ! -s "$VELMORA_UPDATE_DB_PASSWORD_FILE" ]; then
  (umask 077; head -c 18 /dev/urandom | base64 | tr -d '/+=' > "$VELMORA_UPDATE_DB_PASSWORD_FILE")
fi
# The publisher's key pair of this local installation: the programs are given only the public
# key; the private one signs modules for a local update server (README "Publishing an update").
if [ ! -s "$BASE/update-sign.pub" ]; then
  rm -f "$BASE/update-sign.key"
  "$BUILD/updater/velmora-sign-module" keygen "$BASE/update-sign.key" "$BASE/update-sign.pub"
fi
export VELMORA_UPDATE_PUBLIC_KEY_FILE="$BASE/update-sign.pub"
DEMO=()
[ -f "$BASE/demo.loaded" ] || DEMO=(--demo)
VELMORA_DB_ADMIN="$VELMORA_DB_ADMIN" VELMORA_DB_ADMIN_PASSWORD_FILE="$VELMORA_DB_ADMIN_PASSWORD_FILE" \
  "$BUILD/core/velmora-dbinstall" --database velmora "${DEMO[@]}" \
    --app-user "$VELMORA_APP_DB_USER" --app-password-file "$VELMORA_APP_DB_PASSWORD_FILE" \
    --update-user "$VELMORA_UPDATE_DB_USER" --update-password-file "$VELMORA_UPDATE_DB_PASSWORD_FILE"
touch "$BASE/demo.loaded"

# Only the name of the password file reaches the programs' environment (and every child they
# start), never the password itself.
unset VELMORA_APP_DB_PASSWORD VELMORA_UPDATE_DB_PASSWORD
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: Velmora runs offscreen." >&2
  export QT_QPA_PLATFORM=offscreen
fi
exec "$BUILD/velmora/Velmora" "$@"
