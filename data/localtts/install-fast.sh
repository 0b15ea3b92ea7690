#!/bin/bash
# Installs the local engine's fast Russian voices: four model files into "$1/fast/models".
#
# Arguments: $1 the engine's data folder (BASE).
# Environment: TOLVERAMIN_PACK_HOST (the model host's base address), TOLVERAMIN_FAST_MANIFEST
# (a file that replaces the model list below).
# Output: "STEP: <text>", "PROGRESS: <0-100>", "ERROR: <message>". Exit 2: a failed download
# or check; exit 3: this machine is not supported; any other code: a failing command.
set -e
set -o pipefail
unset PYTHONPATH PYTHONHOME

BASE="$1"
HOST="${TOLVERAMIN_PACK_HOST:-https://huggingface.co}"
MODELS_DIR="$BASE/fast/models"

# The models: target file, address below HOST (a fixed revision), SHA-256 of the file, the
# progress shown while it downloads.
MODELS='
backbone.onnx tolveramin/fast-ru/resolve/3f6c1d2a9b7e4c5d8a1f0e2b3c4d5e6f7a8b9c0d/backbone.onnx 0000000000000000000000000000000000000000000000000000000000000000 45
codec.onnx tolveramin/fast-ru/resolve/3f6c1d2a9b7e4c5d8a1f0e2b3c4d5e6f7a8b9c0d/codec.onnx 0000000000000000000000000000000000000000000000000000000000000000 75
speaker.onnx tolveramin/fast-ru/resolve/3f6c1d2a9b7e4c5d8a1f0e2b3c4d5e6f7a8b9c0d/speaker.onnx 0000000000000000000000000000000000000000000000000000000000000000 94
steer.onnx tolveramin/fast-ru/resolve/3f6c1d2a9b7e4c5d8a1f0e2b3c4d5e6f7a8b9c0d/steer.onnx 0000000000000000000000000000000000000000000000000000000000000000 97
'
if [ -n "${TOLVERAMIN_FAST_MANIFEST:-}" ]; then
  MODELS="$(cat "$TOLVERAMIN_FAST_MANIFEST")"
fi

CHILD=""
PART=""
on_signal() {
  if [ -n "$CHILD" ]; then
    kill "$CHILD" 2>/dev/null || true
    wait "$CHILD" 2>/dev/null || true
  fi
  if [ -n "$PART" ]; then rm -f "$PART"; fi
  exit 143
}
trap on_signal TERM INT HUP

# fetch <address> <target> <name>: downloads into <target>.part (3 retries, 2 s apart).
fetch() {
  PART="$2.part"
  rm -f "$PART"
  curl --fail --location --silent --show-error --retry 3 --retry-delay 2 \
    --proto '=https,http' -o "$PART" "$1" &
  CHILD=$!
  if ! wait "$CHILD"; then
    CHILD=""
    rm -f "$PART"
    PART=""
    echo "ERROR: Не удалось скачать $3. Проверьте интернет и повторите."
    exit 2
  fi
  CHILD=""
}

# check <file> <sha256> <name>: a file with another digest is deleted.
check() {
  local actual
  actual="$(sha256sum "$1" | cut -d' ' -f1)"
  if [ "$actual" != "$2" ]; then
    rm -f "$1"
    echo "ERROR: Файл $3 не прошёл проверку контрольной суммы — установка остановлена."
    exit 2
  fi
}

case "$(uname -m)" in
  x86_64 | aarch64) ;;
  *)
    echo "ERROR: Эти голоса работают только на компьютерах x86_64 и ARM64."
    exit 3
    ;;
esac

mkdir -p "$MODELS_DIR"
while read -r file address digest progress; do
  if [ -z "$file" ]; then continue; fi
  target="$MODELS_DIR/$file"
  if [ -f "$target" ] && [ "$(sha256sum "$target" | cut -d' ' -f1)" = "$digest" ]; then continue; fi
  echo "STEP: Скачиваю модель: $file…"
  echo "PROGRESS: $progress"
  fetch "$HOST/$address" "$target" "$file"
  check "$target.part" "$digest" "$file"
  mv -f "$target.part" "$target"
  PART=""
done <<<"$MODELS"

echo "STEP: Готово"
echo "PROGRESS: 100"
