#!/usr/bin/env bash
# Compares the tables in a clang -fdump-vtable-layouts listing (platform
# compiler's layout) with the operation orders in a SUB_SLOT list: every table
# the list names and the listing holds must have exactly those operations in
# exactly those slots; a slot gained, lost or moved fails.
#   check_slots.sh LISTING SLOTS_INC
set -euo pipefail
listing="$1"
slots="$2"
declared=$(sed -n 's/^SUB_SLOT(\([A-Za-z]*\), \([A-Za-z]*\), [A-Za-z]*, \([0-9]*\))$/\1 \3 \2/p' "$slots" | sort)
# "VFTable for 'X' (N entries)." then "  N | ... X::op(...)"; a class's own
# table only (not "... in 'Derived'"). The destructor slot is "destruct".
laid_out=$(awk '
  /^VFTable for / { table = ""; if ($0 !~ /'"'"' in '"'"'/) { t = $0; sub(/^VFTable for '"'"'(\(anonymous namespace\)::)?/, "", t); sub(/'"'"'.*/, "", t); table = t }; next }
  /^$/ { table = ""; next }
  table != "" && /^ *[0-9]+ \| / {
    slot = $1; line = $0; gsub(/\(anonymous namespace\)::/, "", line); sub(/\(.*/, "", line)
    n = split(line, parts, "::"); op = parts[n]
    if (op ~ /^~/) op = "destruct"
    print table, slot, op
  }' "$listing" | sort -u)
tables=$(echo "$laid_out" | awk '{print $1}' | sort -u)
status=0
for table in $(echo "$declared" | awk '{print $1}' | sort -u); do
  if ! echo "$tables" | grep -qx "$table"; then
    continue  # not called through its table by the host, so not laid out in the listing
  fi
  want=$(echo "$declared" | awk -v t="$table" '$1 == t' | sort)
  got=$(echo "$laid_out" | awk -v t="$table" '$1 == t' | sort)
  if [ "$want" != "$got" ]; then
    echo "table $table: the conformance host's slots differ from the operation order in $slots;" \
         "make its declaration of $table in tests/conformance/conformance_host.cc list the same operations" \
         "in the same order (< the list, > the conformance host):" >&2
    diff <(echo "$want") <(echo "$got") >&2 || true
    status=1
  fi
done
for table in Plugin ContainerInterface StreamInterface MediaBuffer IBufferAllocator StandardAllocator \
             PluginHost ContainerOwner MediaClock FormatList; do
  echo "$tables" | grep -qx "$table" || {
    echo "table $table is missing from the listing: declare it in tests/conformance/conformance_host.cc" >&2
    status=1
  }
done
[ "$status" -eq 0 ] && echo "tables: every slot where the operation order puts it"
exit "$status"
