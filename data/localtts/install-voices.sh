#!/bin/bash
# Installs the local engine's optional voice pack: a Python environment made from the system's
# interpreter, its libraries from a hashed requirements list (binary wheels only), and the
# neural voice models.
#
# Arguments: $1 the engine's data folder (BASE); every further argument is one requirements
# line ("name==version --hash=sha256:<digest>").
# Environment: TLV_RU (Russian voice ids, comma-separated), TLV_UK ("1": the Ukrainian voices),
# TOLVERAMIN_PACK_HOST (the model host's base address), TOLVERAMIN_PACK_INDEX (the package
# index), TOLVERAMIN_PACK_MANIFEST (a file that replaces the model list below).
# Output: "STEP: <text>", "PROGRESS: <0-100>", "ERROR: <message>". Exit 2: a failed download
# or check; exit 3: this machine is not supported; any other code: a failing command.
set -e
set -o pipefail
unset PYTHONPATH PYTHONHOME PIP_INDEX_URL PIP_EXTRA_INDEX_URL PIP_FIND_LINKS PIP_TRUSTED_HOST
export PIP_CONFIG_FILE=/dev/null PIP_NO_INPUT=1

BASE="$1"
shift
HOST="${TOLVERAMIN_PACK_HOST:-https://huggingface.co}"
INDEX="${TOLVERAMIN_PACK_INDEX:-https://pypi.org/simple}"
VOICES_DIR="$BASE/pack/voices"

# The models: target file, address below HOST (a fixed revision), SHA-256 of the file.
# A voice's configuration comes before its model, so a present model means a whole voice.
MODELS='
ru_irina.onnx.json rhasspy/piper-voices/resolve/v1.0.0/ru/ru_RU/irina/medium/ru_RU-irina-medium.onnx.json 0000000000000000000000000000000000000000000000000000000000000000
ru_irina.onnx rhasspy/piper-voices/resolve/v1.0.0/ru/ru_RU/irina/medium/ru_RU-irina-medium.onnx 0000000000000000000000000000000000000000000000000000000000000000
ru_denis.onnx.json rhasspy/piper-voices/resolve/v1.0.0/ru/ru_RU/denis/medium/ru_RU-denis-medium.onnx.json 0000000000000000000000000000000000000000000000000000000000000000
ru_denis.onnx rhasspy/piper-voices/resolve/v1.0.0/ru/ru_RU/denis/medium/ru_RU-denis-medium.onnx 0000000000000000000000000000000000000000000000000000000000000000
uk_lada.onnx.json rhasspy/piper-voices/resolve/v1.0.0/uk/uk_UA/lada/x_low/uk_UA-lada-x_low.onnx.json 0000000000000000000000000000000000000000000000000000000000000000
uk_lada.onnx rhasspy/piper-voices/resolve/v1.0.0/uk/uk_UA/lada/x_low/uk_UA-lada-x_low.onnx 0000000000000000000000000000000000000000000000000000000000000000
'
if [ -n "${TOLVERAMIN_PACK_MANIFEST:-}" ]; then
  MODELS="$(cat "$TOLVERAMIN_PACK_MANIFEST")"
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
    echo "ERROR: Локальные голоса работают только на компьютерах x86_64 и ARM64."
    exit 3
    ;;
esac

echo "STEP: Готовлю Python-окружение…"
echo "PROGRESS: 2"
if [ ! -x "$BASE/venv/bin/python" ]; then
  if ! /usr/bin/python3 -m venv "$BASE/venv"; then
    rm -rf "$BASE/venv"
    echo "ERROR: Не удалось создать Python-окружение. Установите пакет python3-venv и повторите."
    exit 2
  fi
fi

if [ "$#" -gt 0 ]; then
  echo "STEP: Ставлю библиотеки — несколько минут…"
  echo "PROGRESS: 4"
  printf '%s\n' "$@" >"$BASE/requirements.txt"
  "$BASE/venv/bin/python" -I -m pip install --quiet --disable-pip-version-check --no-cache-dir \
    --require-hashes --only-binary :all: --index-url "$INDEX" -r "$BASE/requirements.txt" &
  CHILD=$!
  if ! wait "$CHILD"; then
    CHILD=""
    echo "ERROR: Библиотеки не скачались или не прошли проверку контрольной суммы — установка остановлена."
    exit 2
  fi
  CHILD=""
fi

# The wanted voices: the Russian ids asked for, and every Ukrainian one when asked.
wanted=" "
IFS=',' read -r -a russian <<<"${TLV_RU:-}"
for id in "${russian[@]}"; do
  if [ -n "$id" ]; then wanted="$wanted$id "; fi
done
if [ "${TLV_UK:-0}" = "1" ]; then
  while read -r file _ _; do
    case "$file" in uk_*) wanted="$wanted${file%%.*} " ;; esac
  done <<<"$MODELS"
fi
for id in $wanted; do
  if ! grep -q "^$id\." <<<"$MODELS"; then
    echo "ERROR: Нет такого голоса: $id."
    exit 2
  fi
done

mkdir -p "$VOICES_DIR"
total="$(grep -c . <<<"$MODELS" || true)"
n=0
while read -r file address digest; do
  if [ -z "$file" ]; then continue; fi
  n=$((n + 1))
  case "$wanted" in *" ${file%%.*} "*) ;; *) continue ;; esac
  target="$VOICES_DIR/$file"
  if [ -f "$target" ] && [ "$(sha256sum "$target" | cut -d' ' -f1)" = "$digest" ]; then continue; fi
  echo "STEP: Скачиваю голос: ${file%%.*}…"
  echo "PROGRESS: $((10 + 85 * n / total))"
  fetch "$HOST/$address" "$target" "$file"
  check "$target.part" "$digest" "$file"
  mv -f "$target.part" "$target"
  PART=""
done <<<"$MODELS"

echo "STEP: Готово"
echo "PROGRESS: 100"
