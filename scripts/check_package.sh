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
DEB=$(find "$WORK/out" -maxdepth 1 -name "lanyi_${VERSION}-*_*.deb" | head -n 1)
[ -n "$DEB" ] || fail "no lanyi_${VERSION}-*_*.deb in $WORK/out"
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

# What Debian expects of every package, judged by Debian's own checker: its
# errors fail the check, its warnings are shown.
DOC=$ROOT/usr/share/doc/lanyi
[ -f "$DOC/copyright" ] || fail "no /usr/share/doc/lanyi/copyright"
head -n 1 "$DOC/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
[ -f "$DOC/changelog.Debian.gz" ] || fail "no /usr/share/doc/lanyi/changelog.Debian.gz"
zcat "$DOC/changelog.Debian.gz" | head -n 1 | grep -q "^lanyi ($VERSION-[0-9]*) " || fail "the changelog does not begin with $VERSION"
if command -v lintian >/dev/null; then
    # As root lintian says so once; that line is no finding.
    lintian --fail-on error --display-level ">=warning" "$DEB" >"$WORK/lintian.txt" 2>&1 ||
        fail "lintian finds errors: $(grep -v '^N:' "$WORK/lintian.txt")"
    grep -v 'running with root privileges' "$WORK/lintian.txt" | sed 's/^/lintian: /' || true
else
    fail "lintian is not installed (scripts/deps.sh installs it)"
fi

# Run from the throwaway root, away from the user's files.
export HOME=$WORK/home
mkdir -p "$HOME"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/lanyi" --version)" = "lanyi $VERSION" ] ||
    fail "lanyi --version does not say $VERSION"
# Usage on request to standard output; an unknown option is a usage error.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/lanyi" --help) || fail "lanyi --help does not exit 0"
[[ "$help" == *"用法：lanyi"* ]] || fail "lanyi --help prints no usage"
[ "$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/lanyi" -h)" = "$help" ] || fail "lanyi -h is not lanyi --help"
rc=0
env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/lanyi" --no-such-option >"$WORK/out.txt" 2>"$WORK/err.txt" || rc=$?
[ "$rc" = 2 ] || fail "lanyi --no-such-option exits $rc, not 2"
[ ! -s "$WORK/out.txt" ] && grep -q "用法：lanyi" "$WORK/err.txt" || fail "lanyi --no-such-option prints no usage on standard error"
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
    # Under the caller's umask 022 still: the books are readable by their owner alone.
    [ "$(stat -c %a "$WORK/backups")" = 700 ] || fail "the backup folder is $(stat -c %a "$WORK/backups"), not 700"
    for f in "$WORK/backups/"*.QZB "$WORK/books/"*.db; do
        [ "$(stat -c %a "$f")" = 600 ] || fail "$f is $(stat -c %a "$f"), not 600"
    done
) || exit 1
grep -qx 'UMask=0077' "$UNITS/lanyi-backup.service" || fail "the service sets no UMask=0077"
if command -v systemd-analyze >/dev/null; then
    exposure=$(systemd-analyze security --offline=true "$UNITS/lanyi-backup.service" 2>&1 |
        sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
    [ -n "$exposure" ] || fail "systemd-analyze security gave no rating"
    awk -v e="$exposure" 'BEGIN { exit !(e <= 4.0) }' || fail "systemd-analyze security rates the service $exposure (over 4.0)"
    echo "systemd-analyze security: $exposure"
fi

# Manual pages: render without complaint; lanyi-cli's documents every option and
# every command as its usage text shows them.
MAN=$ROOT/usr/share/man/man1
for page in lanyi lanyi-cli; do
    [ -f "$MAN/$page.1.gz" ] || fail "no manual page $page(1)"
    zcat "$MAN/$page.1.gz" | groff -k -man -Tutf8 -P-cbou -ww >"$WORK/$page.txt" 2>"$WORK/$page.err"
    [ ! -s "$WORK/$page.err" ] || fail "groff complains about $page(1): $(cat "$WORK/$page.err")"
done
# Both pages tell the administrator where the backup's units and settings are.
for page in lanyi lanyi-cli; do
    for what in FILES "SEE ALSO"; do
        grep -q "^$what" "$WORK/$page.txt" || fail "$page(1) has no $what"
    done
    for name in /etc/default/lanyi lanyi-backup.service lanyi-backup.timer; do
        grep -qF "$name" <(plain <"$WORK/$page.txt") || fail "$page(1) does not mention $name"
    done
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
