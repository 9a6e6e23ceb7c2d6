#!/usr/bin/env bash
# Lays out the conformance host's declarations of the tables as the
# platform's own compiler does (clang in its mode, which needs no Windows
# files and no Wine) and compares them with the operation orders in
# boundary_slots.inc: a host table that lacks an operation the list names, or
# has one the list does not, fails.
#   check_conformance_slots.sh CLANG WORK_DIR
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
clang="$1"
work="$2"
mkdir -p "$work"
"$clang" -target i686-pc-windows-msvc -std=c++17 -ffreestanding -fno-builtin -fno-exceptions -fno-rtti \
  -Wall -Wextra -Werror -Wno-invalid-offsetof \
  -S -o /dev/null -Xclang -fdump-vtable-layouts "$here/conformance_host.cc" > "$work/vtables.txt"
"$here/check_slots.sh" "$work/vtables.txt" "$here/boundary_slots.inc"
