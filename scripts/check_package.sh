#!/usr/bin/env bash
# Builds the Debian package from a finished build and checks it as a
# workstation would receive it: its files, its menu entry, its icon, its
# manual pages, its dependencies, and the programs run from a throwaway root.
#   scripts/check_package.sh BUILD_DIR VERSION
set -euo pipefail
BUILD=$(cd "$1" && pwd)
VERSION=$2
WORK=$(mktemp -d /tmp/lanyi-deb.XXXXXX)
trap 'rm -rf "$WORK"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# groff prints U+2010/U+2212 for hyphens and minus signs on some set-ups.
plain() { sed -e 's/\xe2\x80\x90/-/g; s/\xe2\x88\x92/-/g' | tr -s ' \n\t' '   ' | sed 's/^ //; s/ $//'; }

(cd "$BUILD" && cpack -G DEB -B "$WORK/out") >"$WORK/cpack.log" 2>&1 || {
    cat "$WORK/cpack.log" >&2
    fail "cpack could not build the package"
}
DEB=$(find "$WORK/out" -maxdepth 1 -name "lanyi_${VERSION}_*.deb" | head -n 1)
[ -n "$DEB" ] || fail "no lanyi_${VERSION}_*.deb in $WORK/out"
echo "built $(basename "$DEB")"

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
for f in usr/bin/lanyi usr/bin/lanyi-cli; do
    [ -x "$ROOT/$f" ] || fail "/$f missing or not executable"
done

# The menu entry: valid, starting a program of the package, with an icon of the package.
DESKTOP=$ROOT/usr/share/applications/lanyi.desktop
[ -f "$DESKTOP" ] || fail "menu entry missing"
# Hints count too: the entry should need no improvement.
complaints=$(desktop-file-validate "$DESKTOP" 2>&1) || fail "desktop-file-validate rejects lanyi.desktop: $complaints"
[ -z "$complaints" ] || fail "desktop-file-validate: $complaints"
grep -qx 'Categories=Office;Finance;' "$DESKTOP" || fail "menu entry not under Office;Finance"
grep -qx 'Name\[zh_CN\]=岚驿进销存' "$DESKTOP" || fail "menu entry has no Chinese name"
EXEC=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$DESKTOP")
[ -x "$ROOT/usr/bin/$EXEC" ] || fail "menu entry starts '$EXEC', which the package does not install"
ICON=$(sed -n 's/^Icon=//p' "$DESKTOP")
HICOLOR=$ROOT/usr/share/icons/hicolor
[ -f "$HICOLOR/scalable/apps/$ICON.svg" ] || fail "no scalable icon $ICON.svg"
for size in 16 22 24 32 48 64 128 256; do
    png=$HICOLOR/${size}x${size}/apps/$ICON.png
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(od -An -N8 -tx1 "$png" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$png is not a PNG"
    # IHDR: width and height as 32-bit big-endian numbers at bytes 16 and 20.
    dims=$(od -An -j16 -N8 -tu1 "$png" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
    [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# Dependencies: every name a real package; the libraries the programs link
# and the files they load at run time come from declared packages (or from
# what those depend on). apt and dpkg are slow to start: one call each.
DEPENDS=$(dpkg-deb -f "$DEB" Depends)
names() { tr ',|' '\n\n' | sed -e 's/(.*)//; s/:any//; s/[[:space:]]//g' | grep -v '^$' | sort -u; }
DECLARED=$(names <<<"$DEPENDS")
ALL=$(dpkg-deb -f "$DEB" Depends Recommends Suggests | sed 's/^[A-Za-z]*://' | names)
# shellcheck disable=SC2086 # one name per word
KNOWN=$(apt-cache show --no-all-versions $ALL 2>/dev/null | sed -n 's/^Package: //p' | sort -u)
for p in $ALL; do
    grep -Fqx "$p" <<<"$KNOWN" || fail "declared package '$p' does not exist"
done
# shellcheck disable=SC2086
REACHED=$( (echo "$DECLARED"; apt-cache depends $DECLARED 2>/dev/null | sed -n 's/^ *|\{0,1\}\(Pre\)\{0,1\}Depends: //p') | sort -u)
mapfile -t needs < <(readelf -d "$ROOT"/usr/bin/* | sed -n 's/.*(NEEDED).*\[\(.*\)\]/*\/\1/p' | sort -u)
needs+=('*/qt6/plugins/sqldrivers/libqsqlite.so' '*/qt6/plugins/sqldrivers/libqsqlpsql.so'
    '*/qt6/plugins/imageformats/libqsvg.so' '*/qt6/plugins/platforms/libqxcb.so'
    '*/qt6/translations/qtbase_zh_CN.qm' '*/wqy-microhei.ttc' '/usr/lib/postgresql/*/bin/pg_dump'
    '/usr/lib/postgresql/*/bin/pg_restore')
OWNED=$(dpkg -S "${needs[@]}" 2>/dev/null || true)
for pattern in "${needs[@]}"; do
    found='' ok=''
    while IFS= read -r line; do
        path=${line#*: }
        # shellcheck disable=SC2053 # the pattern is a glob
        [[ "$path" == $pattern ]] || continue
        found=1
        for p in $(sed 's/: .*//' <<<"$line" | tr ',' ' '); do
            grep -Fqx "${p%%:*}" <<<"$REACHED" && ok=1
        done
    done <<<"$OWNED"
    [ -n "$found" ] || fail "no installed package holds $pattern (scripts/deps.sh installs them)"
    [ -n "$ok" ] || fail "$pattern comes from a package the package does not depend on"
done
echo "Depends: $DEPENDS"

# Run from the throwaway root, away from the user's files.
export HOME=$WORK/home
mkdir -p "$HOME"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/lanyi" --version)" = "lanyi $VERSION" ] ||
    fail "lanyi --version does not say $VERSION"
CLI=$ROOT/usr/bin/lanyi-cli
[ "$("$CLI" --version)" = "lanyi-cli $VERSION" ] || fail "lanyi-cli --version does not say $VERSION"
"$CLI" --data-dir "$WORK/books" init >/dev/null || fail "the installed lanyi-cli cannot make a catalog"
"$CLI" --data-dir "$WORK/books" create-account-set 01 测试 books >/dev/null || fail "the installed lanyi-cli cannot create an account set"
[ "$("$CLI" --data-dir "$WORK/books" account-sets | cut -f1-3)" = "$(printf '01\t测试\tbooks')" ] ||
    fail "the installed lanyi-cli does not list the account set it made"

# The nightly backup: service and timer shipped, enabled by nobody but the
# administrator, settings in a conffile, and the service's command a working
# lanyi-cli command line once the settings are read.
UNITS=$ROOT/usr/lib/systemd/system
for unit in lanyi-backup.service lanyi-backup.timer; do
    [ -f "$UNITS/$unit" ] || fail "no /usr/lib/systemd/system/$unit"
done
DEFAULTS=$ROOT/etc/default/lanyi
[ -f "$DEFAULTS" ] || fail "no /etc/default/lanyi"
dpkg-deb -I "$DEB" conffiles 2>/dev/null | grep -qx /etc/default/lanyi || fail "/etc/default/lanyi is not a conffile"
[ ! -e "$ROOT/etc/systemd" ] || fail "the package enables units by itself"
for script in preinst postinst prerm postrm; do
    ! dpkg-deb -I "$DEB" "$script" 2>/dev/null | grep -q systemctl || fail "$script runs systemctl"
done
grep -qx 'EnvironmentFile=/etc/default/lanyi' "$UNITS/lanyi-backup.service" || fail "the service reads no /etc/default/lanyi"
grep -q '^OnCalendar=' "$UNITS/lanyi-backup.timer" || fail "the timer has no OnCalendar="
grep -qx 'WantedBy=timers.target' "$UNITS/lanyi-backup.timer" || fail "the timer cannot be enabled"
if command -v systemd-analyze >/dev/null; then
    # Against this machine's units (timers.target, runuser); unknown keys and bad values count.
    complaints=$(systemd-analyze verify --man=no "$UNITS/lanyi-backup.service" "$UNITS/lanyi-backup.timer" 2>&1) ||
        fail "systemd-analyze rejects the backup units: $complaints"
    [ -z "$complaints" ] || fail "systemd-analyze: $complaints"
fi
EXEC=$(sed -n 's/^ExecStart=//p' "$UNITS/lanyi-backup.service")
[[ "$EXEC" == *" -- /usr/bin/lanyi-cli "*" backup-all "* ]] || fail "the service does not run lanyi-cli backup-all: $EXEC"
# The command as systemd would run it (as this user, from the package's
# root): ${VAR} is one word, $VAR split at spaces.
(
    # shellcheck disable=SC1090
    set -a && . "$DEFAULTS" && set +a
    [ -n "$LANYI_BACKUP_USER" ] && [ -n "$LANYI_BACKUP_DIR" ] && [ -n "$LANYI_BACKUP_KEEP" ] ||
        fail "/etc/default/lanyi leaves a setting of the service empty"
    LANYI_BACKUP_DIR=$WORK/backups
    CMD=${EXEC#* -- }
    CMD=${CMD//\${LANYI_BACKUP_DIR\}/$LANYI_BACKUP_DIR}
    CMD=${CMD//\${LANYI_BACKUP_KEEP\}/$LANYI_BACKUP_KEEP}
    CMD=${CMD//\$LANYI_OPTIONS/--data-dir $WORK/books $LANYI_OPTIONS}
    CMD=${CMD/\/usr\/bin\/lanyi-cli/$CLI}
    # shellcheck disable=SC2086 # split as systemd splits $VAR
    $CMD >"$WORK/backup-all.txt" 2>&1 || fail "the service's command fails: $(cat "$WORK/backup-all.txt")"
    ls "$WORK/backups/books-"????????.QZB >/dev/null 2>&1 || fail "the service's command wrote no backup"
) || exit 1

# Manual pages: render without complaint; lanyi-cli's documents every option and
# every command as its usage text shows them.
MAN=$ROOT/usr/share/man/man1
for page in lanyi lanyi-cli; do
    [ -f "$MAN/$page.1.gz" ] || fail "no manual page $page(1)"
    zcat "$MAN/$page.1.gz" | groff -k -man -Tutf8 -P-cbou -ww >"$WORK/$page.txt" 2>"$WORK/$page.err"
    [ ! -s "$WORK/$page.err" ] || fail "groff complains about $page(1): $(cat "$WORK/$page.err")"
done
PAGE=$(plain <"$WORK/lanyi-cli.txt")
"$CLI" --help >"$WORK/help.txt"
checked=0
while IFS= read -r entry; do
    [[ "$PAGE" == *"$(plain <<<"$entry")"* ]] || fail "lanyi-cli(1) lacks: $entry"
    checked=$((checked + 1))
done < <(awk '
    /^Options:/ { part = "o"; next }
    /^Commands:/ { part = "c"; next }
    /^[^ ]/ || /^$/ { part = "" }
    part == "o" && /^  -/ { sub(/^ +/, ""); sub(/  .*/, ""); print }
    part == "c" && /^  [^ ]/ { sub(/^ +/, ""); usage = $0 }
    part == "c" && /^      / { sub(/^ +/, ""); print usage " " $0 }
' "$WORK/help.txt")
[ "$checked" -gt 10 ] || fail "could not read the options and commands from lanyi-cli --help"
echo "package checked: $checked options and commands documented"
