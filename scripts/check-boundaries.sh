#!/usr/bin/env bash
# Checks the folder boundaries of the product code: a subsystem (or program folder) reaches
# another subsystem only through that subsystem's public headers, the ones named
# <subsystem>/*_services.h, the core includes no subsystem header at all, and the core's data
# layer (core/db) includes nothing of its user-interface layer (core/ui). Tests are not
# product code and are not checked. Prints each offending include as file:line and exits 1
# when there is one.
#
#   scripts/check-boundaries.sh [source root]   (default: the checkout this script is in)
set -euo pipefail
ROOT="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
SUBSYSTEMS=(workshop claims parts sales reports admin updater companions velmora)
FOLDERS=(core "${SUBSYSTEMS[@]}")

# Every quoted include of the checked folders (file:line:text), judged in one pass.
cd "$ROOT"
dirs=()
for folder in "${FOLDERS[@]}"; do [ -d "$folder" ] && dirs+=("$folder"); done
out="$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "${dirs[@]}" \
         --include='*.cpp' --include='*.h' --include='*.hpp' 2>/dev/null |
       awk -v subs="${SUBSYSTEMS[*]}" '
  BEGIN { n = split(subs, s, " "); for (i = 1; i <= n; i++) sub_[s[i]] = 1 }
  {
    file = $0; sub(/:.*/, "", file)
    rest = substr($0, length(file) + 2)
    line = rest; sub(/:.*/, "", line)
    target = rest; sub(/^[^"]*"/, "", target); sub(/".*/, "", target)
    folder = file; sub(/\/.*/, "", folder)
    # Inside the core, the data layer stands below the user interface: core/db includes
    # nothing of core/ui.
    if (file ~ /^core\/db\// && target ~ /^core\/ui\//) { print file ":" line ": the data layer core/db includes " target ", a header of the user-interface layer core/ui"; next }
    owner = target; if (index(owner, "/") == 0) next
    sub(/\/.*/, "", owner)
    if (owner == folder || !(owner in sub_)) next
    if (folder != "core" && target ~ ("^" owner "/[^/]+_services[.]h$")) next
    if (folder == "core") print file ":" line ": the core includes the subsystem header " target
    else print file ":" line ": " folder " includes " target ", an internal header of " owner " (only " owner "/*_services.h is public)"
  }')" || true
if [ -n "$out" ]; then
  echo "$out"
  echo "Sınır denetimi: başka bir alt sistemin iç başlığı dahil edilmiş." >&2
  exit 1
fi
echo "Sınır denetimi: geçti."
