#!/usr/bin/env bash
# Builds the conformance host with clang in the platform compiler's mode
# (freestanding, linked by lld against an import library from kernel32.def),
# checks its declarations' layout, and runs it under Wine against the DLL in
# WINDOWS_BUILD over every example: once as it is, once with every call into
# the module made with the stack at 4 mod 16. Each run's document must equal,
# byte for byte, what the Linux reference host prints for the same file.
#   run_conformance.sh WINDOWS_BUILD LINUX_SUBHOST EXAMPLE...
# Needs clang-14, lld-14, llvm-14 and Wine with its WINEPREFIX and server up.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
windows_build="$(cd "$1" && pwd)"
subhost="$2"
shift 2

work="$windows_build/conformance"
mkdir -p "$work"
llvm-dlltool-14 -m i386 -d "$here/kernel32.def" -l "$work/kernel32.lib" -k
flags=(-target i686-pc-windows-msvc -std=c++17 -O1 -ffreestanding -fno-builtin -fno-exceptions -fno-rtti
       -fno-stack-protector -fno-omit-frame-pointer -Wall -Wextra -Werror -Wno-invalid-offsetof)

# The tables as the platform compiler lays them out, slot by slot, against the
# operation orders in boundary_slots.inc.
"$here/check_conformance_slots.sh" clang-14 "$work"

for variant in plain misaligned; do
  extra=()
  [ "$variant" = misaligned ] && extra=(-DSUB_MISALIGNED_CALLS -mstack-alignment=16)
  clang-14 "${flags[@]}" "${extra[@]}" -c "$here/conformance_host.cc" -o "$work/host_$variant.obj"
  # Beside the DLL and the ICU stand-in, which the loader then finds.
  lld-link-14 /nodefaultlib /entry:mainCRTStartup /subsystem:console "$work/host_$variant.obj" "$work/kernel32.lib" \
    "/out:$windows_build/conformance_host_$variant.exe"
done

failures=0
for example in "$@"; do
  file="$(cd "$(dirname "$example")" && pwd)/$(basename "$example")"
  name="$(basename "$file" .sub)"
  options=()
  codepage=()
  if [[ "$name" =~ -cp([0-9]+)$ ]]; then
    options=(--codepage "windows-${BASH_REMATCH[1]}")
    codepage=("windows-${BASH_REMATCH[1]}")
  fi
  "$subhost" dump --format json "${options[@]}" "$file" > "$work/$name.expected.json"
  # The Linux host names the source by its URL there; the conformance host prints that name.
  source=$(sed -n 's/^  "source": "\(.*\)",$/\1/p' "$work/$name.expected.json")
  for variant in plain misaligned; do
    got="$work/$name.$variant.json"
    if ! wine "$windows_build/conformance_host_$variant.exe" "Z:$windows_build/subcontainer.dll" "file:///Z:$file" \
        "$source" "${codepage[@]}" > "$got"; then
      echo "conformance ($variant) $name: the host failed" >&2
      failures=$((failures + 1))
    elif ! cmp -s "$got" "$work/$name.expected.json"; then
      echo "conformance ($variant) $name: the document differs from the Linux reference host's" >&2
      diff "$work/$name.expected.json" "$got" >&2 || true
      failures=$((failures + 1))
    else
      echo "conformance ($variant) $name: same document"
    fi
  done
done
[ "$failures" -eq 0 ]
