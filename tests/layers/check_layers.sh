#!/usr/bin/env bash
# Fails when a file of a subsystem folder includes a header of a folder above it. The build already refuses
# such an include (each library sees only the include folders of the libraries below it); this check also
# catches relative paths that would slip past the include folders.
set -euo pipefail
cd "$(dirname "$0")/../.."

# Lowest first; folders on one rank may not include each other.
ranks=("platform" "core" "toolkit" "link" "media" "search setup" "local" "app")
declare -A rank_of
for i in "${!ranks[@]}"; do
  for dir in ${ranks[$i]}; do rank_of[$dir]=$i; done
done

declare -A home_of
for dir in "${!rank_of[@]}"; do
  [ -d "$dir" ] || continue
  while IFS= read -r header; do
    home_of[${header##*/}]=$dir
  done < <(find "$dir" -name '*.h')
done

status=0
for dir in "${!rank_of[@]}"; do
  [ -d "$dir" ] || continue
  # One pass over the folder: "file:name" for each quoted include.
  while IFS= read -r hit; do
    file=${hit%%:*}
    name=${hit#*:}
    name=${name#*\"}
    name=${name%%\"*}
    if [[ "$name" == *../* ]]; then
      echo "$file: relative include \"$name\""
      status=1
      continue
    fi
    target=${home_of[${name##*/}]:-}
    [ -n "$target" ] || continue
    if [ "$target" != "$dir" ] && [ "${rank_of[$target]}" -ge "${rank_of[$dir]}" ]; then
      echo "$file: includes \"$name\" of $target/, which is not below $dir/"
      status=1
    fi
  done < <(grep -rHo --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$dir")
done
exit $status
