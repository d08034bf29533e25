#!/usr/bin/env bash
# Checks the binary shape the family host relies on: no imports, no entry point,
# base relocations, no TLS, no static constructors, exactly the framework's exports,
# and no test seam (anything in a testing_only namespace).
# Usage: check_dll_shape.sh DLL [OBJECT_DIR]
set -euo pipefail
export LC_ALL=C
dll=$1
objdir=${2:-}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
nm=${NM:-x86_64-w64-mingw32-nm}
fail=0
bad() { echo "check_dll_shape: $dll: $*" >&2; fail=1; }

headers=$("$objdump" -p "$dll")

dir_entry() { # prints "RVA SIZE" of data directory entry N
  awk -v n="$1" '$1=="Entry" && $2==n {print $3, $4; exit}' <<<"$headers"
}
read -r imp_rva imp_size < <(dir_entry 1)
read -r reloc_rva reloc_size < <(dir_entry 5)
read -r tls_rva tls_size < <(dir_entry 9)
read -r iat_rva iat_size < <(dir_entry c)
# The linker may leave an import directory that holds only the terminating
# descriptor; any named module in it is an import.
[[ $((16#$iat_rva)) -eq 0 && $((16#$iat_size)) -eq 0 ]] || bad "has an import address table ($iat_rva $iat_size)"
grep -q "DLL Name:" <<<"$headers" && bad "imports: $(grep 'DLL Name:' <<<"$headers" | tr -s ' ' | tr '\n' ' ')"
[[ $((16#$reloc_rva)) -ne 0 && $((16#$reloc_size)) -ne 0 ]] || bad "has no base relocations"
[[ $((16#$tls_rva)) -eq 0 ]] || bad "has a TLS directory"

entry=$(awk '$1=="AddressOfEntryPoint" {print $2; exit}' <<<"$headers")
[[ $((16#$entry)) -eq 0 ]] || bad "entry point is $entry, not 0"

# Exports: exactly the framework's names.
expected="ORMEL_GAME_TABLE ORMEL_LINK __CxxFrameHandler3 bcmp memcmp memcpy memmove memset ormel_early_init ormel_input_hook ormel_queue_action ormel_unload"
actual=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {t=1; next} t && /^[ \t]*\[/ {print $NF} t && /^$/ {t=0}' <<<"$headers" | sort | tr '\n' ' ' | sed 's/ $//')
[[ "$actual" == "$expected" ]] || bad "exports are [$actual], expected [$expected]"

# Static constructors: the linker folds .ctors into .text, so look at the span
# between the constructor list's markers (one -1 word and one 0 word when empty).
syms=$("$nm" "$dll" 2>/dev/null || true)
ctor=$(awk '$3=="__CTOR_LIST__" || $3=="___CTOR_LIST__" {print $1; exit}' <<<"$syms")
dtor=$(awk '$3=="__DTOR_LIST__" || $3=="___DTOR_LIST__" {print $1; exit}' <<<"$syms")
if [[ -n "$ctor" && -n "$dtor" ]]; then
  span=$((16#$dtor - 16#$ctor))
  [[ $span -le 16 ]] || bad "static constructor list holds $(((span - 16) / 8)) entries"
fi
seams=$(grep -c testing_only <<<"$syms" || true)
[[ $seams -eq 0 ]] || bad "holds $seams test seam symbol(s)"
if [[ -n "$objdir" && -d "$objdir" ]]; then
  while IFS= read -r obj; do
    if "$objdump" -h "$obj" | awk '$2 ~ /^\.(ctors|init_array)/ && $3 ~ /[1-9a-fA-F]/ {found=1} END {exit !found}'; then
      bad "static constructor in $(basename "$obj")"
    fi
    obj_seams=$("$nm" -C "$obj" 2>/dev/null | grep testing_only | sed -E 's/^[0-9a-fA-F ]* [A-Za-z] //' || true)
    [[ -z "$obj_seams" ]] || bad "test seam in $(basename "$obj"): $(tr '\n' ' ' <<<"$obj_seams")"
  done < <(find "$objdir" -name '*.obj' -o -name '*.o')
fi

exit $fail
