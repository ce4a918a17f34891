# shellcheck shell=bash
# lsan_suppressions.sh - sourced: add_lsan_suppressions FILE MERGED exports
# LSAN_OPTIONS with FILE's suppressions added to those it already names:
# both are written to MERGED, which becomes its one suppressions= option.
add_lsan_suppressions() { # FILE MERGED
  local options=() supp= i
  IFS=: read -r -a options <<<"${LSAN_OPTIONS:-}"
  for i in "${!options[@]}"; do
    if [[ "${options[$i]}" == suppressions=* ]]; then
      supp=${options[$i]#suppressions=}
      unset 'options[i]'
    fi
  done
  cat ${supp:+"$supp"} "$1" >"$2"
  options+=("suppressions=$2")
  LSAN_OPTIONS=$(IFS=:; echo "${options[*]}")
  export LSAN_OPTIONS
}
