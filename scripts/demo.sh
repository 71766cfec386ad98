#!/usr/bin/env bash
# `make demo`: a short tour of real vorl commands against the local forge double (a fake Forgejo
# over TLS behind a local proxy). Needs no account and no network; leaves nothing behind.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary="${VORL_BIN:-$root/build/default/vorl}"
work=$(mktemp -d "${TMPDIR:-/tmp}/vorl-demo-XXXXXX")
forge_pid=""
cleanup() {
  [ -n "$forge_pid" ] && kill "$forge_pid" 2>/dev/null && wait "$forge_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# Start the double and read where it listens.
(cd "$root/tests/e2e" && exec /usr/bin/python3 -m forge --seed forge/seed/default.json --seed forge/seed/ci.json --seed forge/seed/status.json) >"$work/forge.log" 2>&1 &
forge_pid=$!
for _ in $(seq 100); do grep -q '^serving' "$work/forge.log" && break; sleep 0.1; done
proxy=$(awk '/^proxy:/ {print $2}' "$work/forge.log")
ca=$(awk '/^CA file:/ {print $3}' "$work/forge.log")
[ -n "$proxy" ] && [ -n "$ca" ] || { cat "$work/forge.log" >&2; echo "demo: the forge double did not start" >&2; exit 1; }

# A throw-away user and repository whose origin is the double's host.
mkdir -p "$work/bin" "$work/home" "$work/tool"
ln -s "$binary" "$work/bin/vorl"
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1 PATH="$work/bin:$PATH"
export https_proxy="$proxy" HTTPS_PROXY="$proxy" SSL_CERT_FILE="$ca" GIT_SSL_CAINFO="$ca"
unset http_proxy HTTP_PROXY no_proxy NO_PROXY ALL_PROXY all_proxy NO_COLOR
cd "$work/tool"
git init -q -b main
git remote add origin https://forge.example/team/tool.git
git config vorl.token alice-token-0123456789
git config --global credential.helper store

tour() {
  printf '\n\033[1m$ %s\033[0m\n' "$*"
  "$@" || true
}
tour vorl --version
tour vorl remote show
tour vorl issues
tour vorl issue show 1
tour vorl issues --state all --labels bug
tour vorl prs --state all
tour vorl pr 4
tour vorl pr diff 4
tour vorl pr checkout 4
tour git log --oneline -1
tour vorl pr reviews 4
tour vorl pr review 4 --comment -b "Thanks for the reviews; merging once CI is green."
tour vorl pr checks 4
tour vorl run list
tour vorl workflow run deploy.yml --ref main -f environment=staging
printf '\n\033[1m$ echo "$DEPLOY_KEY" | vorl secret set DEPLOY_KEY\033[0m\n'
echo demo-deploy-key | vorl secret set DEPLOY_KEY || true
tour vorl secret list
tour vorl variable set REGION us-east
tour vorl variable list
tour vorl labels
tour vorl milestones --state all
tour vorl --json issue show 2
tour vorl api repos/{owner}/{repo}/labels --jq '.[].name'
tour vorl issue search config
tour vorl issue reaction add 1 -1
tour vorl issue reaction list 1
tour vorl issue comment create 2 --body "Looking into it."
tour vorl issue comment list 2
tour vorl issue close 2 --body "Done in main."
tour vorl issue create --title "Crash on an empty config" --label bug --milestone v1.0 --no-edit
tour vorl issue edit 7 --title "Crash on an empty config file" --label bug,docs --deadline 2026-12-31
tour vorl issues --global --state all
head -c 300000 /dev/urandom >"$work/tool-1.1.tar.gz"
tour vorl release create v1.1 "$work/tool-1.1.tar.gz" --title "Fixes" --notes "Retry on network errors."
tour vorl release list
tour vorl release view v1.1
tour vorl release download v1.1 --dir "$work/again"
printf '\n\033[1m$ cmp tool-1.1.tar.gz again/tool-1.1.tar.gz\033[0m\n'
cmp "$work/tool-1.1.tar.gz" "$work/again/tool-1.1.tar.gz" && echo "identical" || true
tour vorl notification list --all
printf '\n\033[1m$ echo "$TOKEN" | vorl login --with-token forge.example\033[0m\n'
echo alice-token-0123456789 | vorl login --with-token forge.example || true
printf '\n\033[1m$ echo "$OSS_TOKEN" | vorl login --with-token --alias oss code.example\033[0m\n'
echo alice-oss-token-2468 | vorl login --with-token --alias oss code.example || true
tour vorl login --list
tour vorl status --global
tour vorl search repos parser --instance oss --sort stars
tour vorl search prs stream --instance oss
tour vorl repo view team/tool
tour vorl repo list team
tour vorl repo fork team/tool
tour vorl repo clone team/tool "$work/tool-copy"
tour git -C "$work/tool-copy" log --oneline -1

# From an issue to a pull request: the issue's branch, a commit, the pull request from it.
git clone -q https://forge.example/team/tool.git "$work/loop"
cd "$work/loop"
git config vorl.token alice-token-0123456789
git config user.name "Alice Liddell"
git config user.email alice@forge.example
printf 'protocol=https\nhost=forge.example\nusername=alice\npassword=alice-token-0123456789\n\n' | git credential approve
tour vorl issue develop 1 --checkout
printf '# an empty file means the defaults\n' >config.defaults
git add config.defaults
tour git commit -q -m "Read an empty config as defaults" -m "An empty file used to crash the parser."
tour vorl pr create --fill --push --no-edit
tour vorl alias set bugs 'issue list --labels bug --state all'
tour vorl bugs --limit 3
tour vorl alias list
# A fork kept in step with its parent.
tour vorl repo clone alice/tool "$work/fork"
cd "$work/fork"
tour vorl repo sync
echo
