#!/bin/sh
# Regenerates the derived asset files from the sources in this folder. The results are committed,
# so the program's build never runs this; run it by hand after changing a source.
#
#   assets/src/build_assets.sh [path of the @tabler/icons package .tgz]
#
# Needs: tar, sed, python3, rsvg-convert (Debian librsvg2-bin) and sqlite3.
set -eu

src=$(cd "$(dirname "$0")" && pwd)
out=$src/../assets
tabler_tgz=${1:-}

# Icons: copied from @tabler/icons under the names the program uses, with the package's
# "currentColor" replaced by a fixed colour (see icons.tsv).
if [ -n "$tabler_tgz" ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    tar -xzf "$tabler_tgz" -C "$work"
    grep -v '^#' "$src/icons.tsv" | while IFS='	' read -r name icon colour width; do
        [ -n "$name" ] || continue
        sed -e "s/currentColor/$colour/g" \
            -e "s/stroke-width=\"2\"/stroke-width=\"$width\"/" \
            "$work/package/icons/outline/$icon.svg" >"$out/svg/$name"
    done
    cp "$work/package/LICENSE" "$src/../licenses/tabler-icons-LICENSE.txt"
else
    echo "no @tabler/icons package given: icons left as they are" >&2
fi

# The partner logo is shipped as PNG (512 x 512, shown at 140 x 140 design units).
FONTCONFIG_FILE=$src/fonts.conf rsvg-convert -w 512 -h 512 \
    -o "$out/images/logoTavrin.png" "$src/logoTavrin.svg"

# The empty-bookmarks animation.
python3 "$src/make_bookmark_lottie.py" >"$out/lottie/bookmark_lottie.json"

# The edition's introduction database.
rm -f "$out/kalvora.muqaddima.encrypted.db"
sqlite3 -bail "$out/kalvora.muqaddima.encrypted.db" <"$src/muqaddima.sql"

# The narrator database.
rm -f "$out/sarvona_with_roviys.db"
sqlite3 -bail "$out/sarvona_with_roviys.db" <"$src/roviy.sql"

# The desktop icon of the Linux package: the logo in the icon theme's fixed sizes (the SVG itself
# is installed as the scalable one).
for size in 16 24 32 48 64 128 256 512; do
    rsvg-convert -w "$size" -h "$size" -o "$src/../../host/linux/package/icons/${size}x${size}.png" \
        "$out/svg/logo.svg"
done
