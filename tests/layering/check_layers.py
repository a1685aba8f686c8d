#!/usr/bin/env python3
"""Checks that includes under app/ point down the library stack.

The stack follows the link order of app/CMakeLists.txt:
  core -> audio -> data -> <service>/data -> providers -> kit (navigation, theme, widgets)
       -> feature areas -> screens -> the root.
Beside the stack, a service's folders include no other service's folders (UI or data): what
services share lives below them.
Each offending include is printed with its file and line; any offence fails the check.

Usage: check_layers.py [APP_DIR]
"""
import pathlib
import re
import sys

SERVICES = ("kugoumusic", "neteasemusic", "applemusic")
FEATURES = SERVICES + ("features", "blesetup", "remotertc")

# (folder the including file lives in, include prefixes it must not use, why)
RULES = [
    ("core/", ("audio/", "data/", "providers/", "kit/", "screens/", "generated/") + tuple(f + "/" for f in FEATURES),
     "the core is the ground floor"),
    ("audio/", ("data/", "providers/", "kit/", "screens/", "generated/") + tuple(f + "/" for f in FEATURES),
     "the room-correction processing stands on the core alone"),
    ("data/", ("providers/", "kit/", "screens/") + tuple(f + "/" for f in FEATURES),
     "records and device services sit below the providers and the services"),
] + [
    (f"{s}/data/", ("providers/", "kit/", "screens/", f"{s}/presentation/"),
     "a service's data library sits below the providers")
    for s in SERVICES
] + [
    ("providers/", ("kit/", "screens/") + tuple(f"{s}/presentation/" for s in SERVICES) +
     ("features/", "blesetup/", "remotertc/"),
     "the providers sit below the user interface"),
    ("kit/", ("screens/",) + tuple(f + "/" for f in FEATURES),
     "the widget kit sits below the features and the screens"),
] + [
    (f + "/", ("screens/",), "feature areas sit below the screens") for f in FEATURES
] + [
    (f"{s}/", tuple(o + "/" for o in SERVICES if o != s), "a service's folders include no other service's folders")
    for s in SERVICES
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def offences(app: pathlib.Path):
    for path in sorted(app.rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp") or not path.is_file():
            continue
        rel = path.relative_to(app).as_posix()
        rules = [r for r in RULES if rel.startswith(r[0])]
        if not rules:
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if target.startswith("../") or "/../" in target:
                yield rel, number, target, "relative includes hide which layer they reach"
                continue
            for folder, banned, why in rules:
                if any(target.startswith(b) for b in banned):
                    yield rel, number, target, why
                    break


def main() -> int:
    app = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2] / "app")
    if not (app / "core").is_dir():
        print(f"no app/core under {app}", file=sys.stderr)
        return 2
    found = list(offences(app))
    for rel, number, target, why in found:
        print(f"app/{rel}:{number}: includes \"{target}\" ({why})")
    if found:
        print(f"{len(found)} include(s) point up the library stack")
        return 1
    print("every include points down the library stack")
    return 0


if __name__ == "__main__":
    sys.exit(main())
