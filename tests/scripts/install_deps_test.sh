#!/usr/bin/env bash
# scripts/install-deps.sh against a fake package system: a PATH holding only stand-ins for
# dpkg-query, apt-get, sudo and id (each records its call) and the few plain tools the script
# uses. Nothing is installed and nothing needs root. Then the real list against the real dpkg:
# once the test command has installed it, every name must show as installed, or every later run
# would try to install it again.
set -uo pipefail
script="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

mapfile -t names < <("$script" --list)
[ "${#names[@]}" -gt 10 ] || fail "--list printed ${#names[@]} names"

# fakebin CASE-DIR INSTALLED-NAMES UID WITH-SUDO
fakebin() {
  local dir="$1" uid="$3" with_sudo="$4"
  mkdir -p "$dir/bin"
  printf '%s\n' $2 > "$dir/installed"
  : > "$dir/calls"
  for tool in bash env cat grep sed; do ln -s "$(command -v "$tool")" "$dir/bin/$tool"; done
  cat > "$dir/bin/dpkg-query" <<FAKE
#!$(command -v bash)
# -W -f=FORMAT NAME...: the status line of every installed name; others print nothing.
declare -A installed=()
while read -r name; do installed[\$name]=1; done < "$dir/installed"
status=0
for name in "\${@:3}"; do
  if [ -n "\${installed[\$name]:-}" ]; then echo "\$name install ok installed"; else status=1; fi
done
exit \$status
FAKE
  cat > "$dir/bin/apt-get" <<FAKE
#!$(command -v bash)
echo "apt-get \$*" >> "$dir/calls"
FAKE
  cat > "$dir/bin/id" <<FAKE
#!$(command -v bash)
echo $uid
FAKE
  if [ "$with_sudo" = yes ]; then
    cat > "$dir/bin/sudo" <<FAKE
#!$(command -v bash)
echo "sudo \$*" >> "$dir/calls"
exec "\$@"
FAKE
  fi
  chmod +x "$dir"/bin/*
}

# run CASE-DIR: runs the script on the fake PATH; sets out and rc.
run() {
  out="$(env -i PATH="$1/bin" "$script" 2>&1)"
  rc=$?
}

all="${names[*]}"
all_but_two="${names[*]:2}"

# Everything installed, a plain user, no sudo anywhere: silent, no package command.
fakebin "$work/installed" "$all" 1000 no
run "$work/installed"
[ "$rc" -eq 0 ] || fail "nothing missing: exit $rc ($out)"
[ -z "$out" ] || fail "nothing missing: printed '$out'"
[ ! -s "$work/installed/calls" ] || fail "nothing missing: ran $(cat "$work/installed/calls")"

# Two missing, a plain user with sudo: update, then exactly the two, both through sudo.
fakebin "$work/sudo" "$all_but_two" 1000 yes
run "$work/sudo"
[ "$rc" -eq 0 ] || fail "two missing: exit $rc ($out)"
expected="sudo apt-get update -qq
apt-get update -qq
sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ${names[0]} ${names[1]}
apt-get install -y -qq --no-install-recommends ${names[0]} ${names[1]}"
[ "$(cat "$work/sudo/calls")" = "$expected" ] || fail "two missing: calls were
$(cat "$work/sudo/calls")"
[ "$out" = "installing: ${names[0]} ${names[1]}" ] || fail "two missing: printed '$out'"

# Root: the same without sudo.
fakebin "$work/root" "$all_but_two" 0 no
run "$work/root"
[ "$rc" -eq 0 ] || fail "root: exit $rc ($out)"
grep -q '^sudo' "$work/root/calls" && fail "root: went through sudo"
[ "$(grep -c '^apt-get' "$work/root/calls")" -eq 2 ] || fail "root: calls were $(cat "$work/root/calls")"

# Missing packages, a plain user, no sudo: a message naming them and a failure, no command.
fakebin "$work/nosudo" "$all_but_two" 1000 no
run "$work/nosudo"
[ "$rc" -ne 0 ] || fail "no sudo: exit 0"
grep -q "needs root" <<<"$out" || fail "no sudo: printed '$out'"
grep -q "${names[0]} ${names[1]}" <<<"$out" || fail "no sudo: the names are not given: '$out'"
[ ! -s "$work/nosudo/calls" ] || fail "no sudo: ran $(cat "$work/nosudo/calls")"

# The real list against the real package database.
if command -v dpkg-query >/dev/null; then
  declare -A real=()
  while read -r name status; do
    [ "$status" = "install ok installed" ] && real[$name]=1
  done < <(dpkg-query -W -f='${Package} ${Status}\n' "${names[@]}" 2>/dev/null)
  absent=()
  for name in "${names[@]}"; do
    [ -n "${real[$name]:-}" ] || absent+=("$name")
  done
  [ "${#absent[@]}" -eq 0 ] || fail "not installed as named (run scripts/install-deps.sh; a name only provided by another package never shows): ${absent[*]}"
fi
echo "ok: ${#names[@]} packages"
