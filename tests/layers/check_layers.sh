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
    home_of[$(basename "$header")]=$dir
  done < <(find "$dir" -name '*.h')
done

status=0
for dir in "${!rank_of[@]}"; do
  [ -d "$dir" ] || continue
  while IFS= read -r file; do
    while IFS= read -r name; do
      if [[ "$name" == *../* ]]; then
        echo "$file: relative include \"$name\""
        status=1
        continue
      fi
      target=${home_of[$(basename "$name")]:-}
      [ -n "$target" ] || continue
      if [ "$target" != "$dir" ] && [ "${rank_of[$target]}" -ge "${rank_of[$dir]}" ]; then
        echo "$file: includes \"$name\" of $target/, which is not below $dir/"
        status=1
      fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done < <(find "$dir" -name '*.cpp' -o -name '*.h')
done
exit $status
