#!/usr/bin/env bash
# Makes the installation's certificate authority (once) and a database-server certificate
# signed by it, for the TLS that every client connection verifies (the host it connects to
# must be one of the certificate's names).
#
#   make-server-cert.sh --ca-dir DIR --out-dir DIR [--host NAME_OR_IP]... [--owner USER]
#                       [--days N] [--renew] [--client LOGIN [--client-dir DIR]]
#
#   --ca-dir   holds ca.key (0600) and ca.crt (0644); both are made when ca.crt is missing,
#              else the CA there signs. ca.crt is the file clients name as their CA file.
#   --out-dir  receives server.key (0600) and server.crt (the server's certificate followed
#              by nothing else; the CA stays apart). An existing pair that the CA signed and
#              that names every --host is kept unless --renew is given.
#   --host     a name or an IP address the server is reached by (repeatable); default
#              127.0.0.1, ::1 and localhost.
#   --owner    user that gets server.key and server.crt (the server's account), e.g. postgres.
#   --days     validity of the server certificate (default 825); the CA lasts 3650 days.
#   --client   also a client certificate for the database login LOGIN (its CN, for the
#              server's "cert" authentication): client-LOGIN.crt (0644) and client-LOGIN.key
#              (0600) in --client-dir (default: the CA folder), valid 3650 days. An existing
#              pair that the CA signed for LOGIN is kept, also with --renew (the workstations
#              hold copies of it).
# Prints the path of ca.crt. Needs Debian's openssl.
set -euo pipefail
umask 077

CADIR="" OUTDIR="" OWNER="" DAYS=825 RENEW=0 CLIENT="" CLIENTDIR=""
HOSTS=()
while [ $# -gt 0 ]; do
  case "$1" in
    --ca-dir) CADIR="$2"; shift 2 ;;
    --out-dir) OUTDIR="$2"; shift 2 ;;
    --host) HOSTS+=("$2"); shift 2 ;;
    --owner) OWNER="$2"; shift 2 ;;
    --days) DAYS="$2"; shift 2 ;;
    --renew) RENEW=1; shift ;;
    --client) CLIENT="$2"; shift 2 ;;
    --client-dir) CLIENTDIR="$2"; shift 2 ;;
    *) echo "usage: $0 --ca-dir DIR --out-dir DIR [--host NAME_OR_IP]... [--owner USER] [--days N] [--renew] [--client LOGIN [--client-dir DIR]]" >&2
       exit 2 ;;
  esac
done
if [ -z "$CADIR" ] || [ -z "$OUTDIR" ]; then
  echo "make-server-cert: --ca-dir and --out-dir are required" >&2
  exit 2
fi
[ ${#HOSTS[@]} -gt 0 ] || HOSTS=(127.0.0.1 ::1 localhost)

mkdir -p "$CADIR" "$OUTDIR"
CAKEY="$CADIR/ca.key" CACRT="$CADIR/ca.crt"
if [ ! -s "$CACRT" ]; then
  openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
      -keyout "$CAKEY" -out "$CACRT" -days 3650 -subj "/CN=Velmora installation CA $(hostname)" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  chmod 0600 "$CAKEY"
  chmod 0644 "$CACRT"
fi

SAN=""
for h in "${HOSTS[@]}"; do
  if [[ "$h" =~ ^[0-9.]+$ || "$h" == *:* ]]; then SAN="$SAN,IP:$h"; else SAN="$SAN,DNS:$h"; fi
done
SAN="${SAN#,}"

KEY="$OUTDIR/server.key" CRT="$OUTDIR/server.crt"
current() {
  [ -s "$KEY" ] && [ -s "$CRT" ] || return 1
  openssl verify -CAfile "$CACRT" "$CRT" >/dev/null 2>&1 || return 1
  local h
  for h in "${HOSTS[@]}"; do
    if [[ "$h" =~ ^[0-9.]+$ || "$h" == *:* ]]; then
      openssl x509 -in "$CRT" -noout -checkip "$h" 2>/dev/null | grep -q 'does match' || return 1
    else
      openssl x509 -in "$CRT" -noout -checkhost "$h" 2>/dev/null | grep -q 'does match' || return 1
    fi
  done
}
if [ "$RENEW" = 1 ] || ! current; then
  CSR="$(mktemp)"
  trap 'rm -f "$CSR"' EXIT
  openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$KEY" -out "$CSR" \
      -subj "/CN=${HOSTS[0]}" 2>/dev/null
  openssl x509 -req -in "$CSR" -CA "$CACRT" -CAkey "$CAKEY" -CAcreateserial -out "$CRT" -days "$DAYS" \
      -extfile <(printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n' "$SAN") \
      2>/dev/null
  chmod 0600 "$KEY"
  chmod 0644 "$CRT"
fi
if [ -n "$OWNER" ]; then chown "$OWNER" "$KEY" "$CRT"; fi

# The client certificate of a login: its CN is the login, its use client authentication only.
if [ -n "$CLIENT" ]; then
  [[ "$CLIENT" =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "make-server-cert: --client takes a login name" >&2; exit 2; }
  CLIENTDIR="${CLIENTDIR:-$CADIR}"
  mkdir -p "$CLIENTDIR"
  CKEY="$CLIENTDIR/client-$CLIENT.key" CCRT="$CLIENTDIR/client-$CLIENT.crt"
  if ! { [ -s "$CKEY" ] && [ -s "$CCRT" ] && openssl verify -CAfile "$CACRT" -purpose sslclient "$CCRT" >/dev/null 2>&1 \
         && [ "$(openssl x509 -in "$CCRT" -noout -subject -nameopt multiline | sed -n 's/^ *commonName *= //p')" = "$CLIENT" ]; }; then
    CCSR="$(mktemp)"
    trap 'rm -f "${CSR:-}" "$CCSR"' EXIT
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout "$CKEY" -out "$CCSR" \
        -subj "/CN=$CLIENT" 2>/dev/null
    openssl x509 -req -in "$CCSR" -CA "$CACRT" -CAkey "$CAKEY" -CAcreateserial -out "$CCRT" -days 3650 \
        -extfile <(printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=clientAuth\n') \
        2>/dev/null
    chmod 0600 "$CKEY"
    chmod 0644 "$CCRT"
  fi
fi
echo "$CACRT"
