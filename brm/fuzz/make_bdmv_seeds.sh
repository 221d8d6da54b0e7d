#!/usr/bin/env bash
# Writes the BDMV fuzz seeds: the structure tests' table of written files and a written Blu-ray tree.
# usage: brm/fuzz/make_bdmv_seeds.sh <build folder>
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-build}"
seeds="$here/bdmv"
BRM_SEED_DIR="$seeds" "$build/bin/brm_structs_test" --gtest_filter='BdmvRoundTrip.*' > /dev/null
trees="$(mktemp -d)"
trap 'rm -rf "$trees"' EXIT
BRM_KEEP_TREE="$trees" TMPDIR="$trees" "$build/bin/brm_bluray_tree_test" --gtest_filter='BlurayTree.Clip*:BlurayTree.TheMenu*' > /dev/null || true
n=0
for f in $(find "$trees" -path '*/BDMV/*' -type f ! -path '*BACKUP*' ! -name '*.m2ts'); do
  n=$((n + 1))
  case "$f" in
    *.clpi) kind=clpi ;; *.mpls) kind=playlist ;; *.bdjo) kind=bdjo ;;
    */index.bdmv) kind=index ;; */MovieObject.bdmv) kind=movieobject ;; *) continue ;;
  esac
  cp "$f" "$seeds/$kind/tree_${n}_$(basename "$f")"
done
