#!/usr/bin/env python3
"""Puts a target's sources into unity groups that compile as one unit each.

Usage: unity_groups.py LIST_FILE OUT_FILE [MAX_FILES MAX_LINES]

LIST_FILE holds one source path a line (in the target's order). OUT_FILE receives "group path"
lines for the sources that share a unit; a source left out compiles on its own.

Files share a unit only when nothing one of them keeps to itself can meet the other: a name that a
file declares for itself (in an unnamed namespace, static, a constant or an alias at file scope, an
unscoped enumerator) must not appear in another file of its group, a name brought in by a
using-declaration must come in the same way in every file of the group that names it, and the files
must open the same namespaces with using-directives (those of literal suffixes aside). A file that
defines macros, or that is large already, stays alone.
Neighbouring files (the same folder, in name order) are tried first, so a unit holds related code.
"""
import os
import re
import sys

MAX_FILES = 10
MAX_LINES = 2400
ALONE_LINES = 1000

LITERALS = re.compile(r"(?:::)?std::(?:literals::)?(?:literals|\w+_literals)")
IDENT = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")
TOKEN = re.compile(r"[A-Za-z_][A-Za-z0-9_]*|::|[{}()\[\];=,<>]|\S")
KEYWORDS = {
    "const", "constexpr", "static", "inline", "int", "bool", "void", "auto", "char", "double",
    "float", "long", "short", "unsigned", "signed", "return", "if", "else", "for", "while", "struct",
    "class", "enum", "union", "namespace", "using", "template", "typename", "operator", "noexcept",
    "override", "final", "virtual", "explicit", "public", "private", "protected", "true", "false",
    "nullptr", "this", "new", "delete", "sizeof", "decltype", "constinit", "consteval", "extern",
    "thread_local", "mutable", "volatile", "default", "case", "switch", "break", "continue", "do",
    "try", "catch", "throw", "static_assert", "alignas", "typedef", "friend", "co_await",
    "co_return", "co_yield", "std", "size_t",
}


STRIP = re.compile(
    r'(?P<raw>(?:u8|u|U|L)?R"(?P<delim>[^()\\ ]{0,16})\((?:.|\n)*?\)(?P=delim)")'
    r'|(?P<directive>^[ \t]*#(?:[^\n]*\\\n)*[^\n]*)'
    r'|(?P<line>//[^\n]*)'
    r'|(?P<block>/\*(?:.|\n)*?\*/)'
    r'|(?P<str>"(?:[^"\\\n]|\\.)*")'
    r"|(?P<chr>(?<![A-Za-z0-9_])'(?:[^'\\\n]|\\.)*')",
    re.M)


def strip_code(text):
    """Removes comments, string and character literals (raw strings too) and preprocessor lines."""
    def blank(m):
        lines = "\n" * m.group(0).count("\n")
        # A literal stays a value in its expression; directives and comments leave nothing.
        return lines + (" 0 " if m.group("raw") or m.group("str") or m.group("chr") else " ")
    return STRIP.sub(blank, text)


def analyse(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        raw = f.read()
    lines = raw.count("\n") + 1
    alone = lines > ALONE_LINES or re.search(r"^\s*#\s*(define|undef)\b", raw, re.M) is not None
    code = strip_code(raw)
    tokens = TOKEN.findall(code)
    mentioned = set(t for t in tokens if IDENT.fullmatch(t))

    own = set()
    aliases = {}
    usings = {}
    directives = set()
    # The scope stack: "anon", "named", "other" (class bodies, functions, initialisers).
    stack = []
    paren = 0
    stmt = []  # tokens of the current declaration at namespace scope

    def at_namespace_scope():
        return all(s in ("anon", "named") for s in stack)

    def in_anon():
        return "anon" in stack

    def close_statement(end_token):
        """Looks at one namespace-scope declaration and notes the names it keeps to itself."""
        if not stmt:
            return
        # Attributes ([[noreturn]], alignas(...)) say nothing of the name.
        toks = []
        i = 0
        while i < len(stmt):
            t = stmt[i]
            if t == "[" and i + 1 < len(stmt) and stmt[i + 1] == "[":
                j = i + 2
                while j + 1 < len(stmt) and not (stmt[j] == "]" and stmt[j + 1] == "]"):
                    j += 1
                i = j + 2
                continue
            toks.append(t)
            i += 1
        if not toks:
            return
        first = toks[0]
        if first == "using":
            if len(toks) > 2 and toks[1] == "namespace":
                directives.add("".join(toks[2:]))
                return
            if len(toks) > 2 and toks[2] == "=":
                aliases[toks[1]] = "".join(toks[3:])
                return
            # A using-declaration brings a name in for the whole rest of the unit; files that
            # bring the same name in the same way may repeat it.
            if IDENT.fullmatch(toks[-1]):
                usings[toks[-1]] = "".join(toks[1:])
            return
        if first == "typedef" and IDENT.fullmatch(toks[-1]):
            own.add(toks[-1])
            return
        internal = in_anon() or any(k in toks[:3] for k in ("static", "constexpr", "const"))
        if not internal:
            return
        # class/struct/enum Name
        for idx, t in enumerate(toks):
            if t in ("class", "struct", "enum", "union") and idx + 1 < len(toks):
                nxt = toks[idx + 1]
                if nxt in ("class", "struct") and idx + 2 < len(toks):
                    nxt = toks[idx + 2]
                if IDENT.fullmatch(nxt) and nxt not in KEYWORDS:
                    own.add(nxt)
                return
        # The declared name: the identifier before the first '(' '=' '[' '{' or ';' at depth 0.
        depth = 0
        prev = None
        for t in toks + [end_token]:
            if t == "<":
                depth += 1
            elif t == ">" and depth:
                depth -= 1
            elif depth == 0 and t in ("(", "=", "[", "{", ";", ","):
                if prev and IDENT.fullmatch(prev) and prev not in KEYWORDS:
                    own.add(prev)
                if t != ",":
                    break
            prev = t

    pending_ns = None  # "anon"/"named" when a namespace head waits for its '{'
    prev_tok = None
    for t in tokens:
        if t == "namespace" and at_namespace_scope() and paren == 0 and stmt[:1] != ["using"]:
            pending_ns = "anon"
            continue
        if pending_ns is not None:
            if t == "{":
                stack.append(pending_ns)
                pending_ns = None
                stmt = []
            elif t == "=":
                pending_ns = None  # a namespace alias
                stmt = ["using", "namespace"]
            elif IDENT.fullmatch(t) or t == "::":
                pending_ns = "named"
            continue
        if at_namespace_scope():
            if paren:
                if t == "(":
                    paren += 1
                elif t == ")":
                    paren -= 1
                    if paren == 0:
                        stmt.append(")")
                continue
            if t == "(":
                paren = 1
                stmt.append("(")
                continue
            if t == "{":
                # A body opens: a declaration with a body ends at its brace.
                is_enum = "enum" in stmt and "class" not in stmt and "struct" not in stmt
                close_statement("{")
                stack.append("enum" if is_enum else "other")
                stmt = []
                prev_tok = "{"
                continue
            if t == "}":
                if stack:
                    stack.pop()
                stmt = []
                continue
            if t == ";":
                close_statement(";")
                stmt = []
                continue
            stmt.append(t)
            continue
        if t == "{":
            stack.append("other")
        elif t == "}":
            if stack:
                stack.pop()
            if at_namespace_scope():
                stmt = ["}"]  # what follows a body (a variable after a struct) is no new head
        elif stack[-1] == "enum" and prev_tok in ("{", ",") and IDENT.fullmatch(t):
            # Unscoped enumerators land in the enclosing namespace.
            own.add(t)
        prev_tok = t
    own -= KEYWORDS
    return {
        "lines": lines,
        "alone": alone,
        "own": own,
        "aliases": aliases,
        "usings": usings,
        "mentioned": mentioned,
        "directives": frozenset(directives),
    }


def scoped_directives(info):
    """The using-directives that can change what a name in another file means. A directive for a
    namespace of literal operators (std::chrono_literals and the like) only adds suffixes such as
    100ms, which no ordinary name can meet, so files with and without it still share a unit."""
    return frozenset(d for d in info["directives"] if not LITERALS.fullmatch(d))


def compatible(a, b):
    if scoped_directives(a) != scoped_directives(b):
        return False
    if a["own"] & b["mentioned"] or b["own"] & a["mentioned"]:
        return False
    for x, y in ((a, b), (b, a)):
        for name, target in x["aliases"].items():
            if name in y["mentioned"] and y["aliases"].get(name) != target:
                return False
        for name, target in x["usings"].items():
            if name in y["mentioned"] and y["usings"].get(name) != target:
                return False
    return True


def main():
    global MAX_FILES, MAX_LINES
    list_file, out_file = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 4:
        MAX_FILES, MAX_LINES = int(sys.argv[3]), int(sys.argv[4])
    with open(list_file, encoding="utf-8") as f:
        paths = [p.strip() for p in f if p.strip().endswith((".cpp", ".cc", ".cxx"))]
    paths.sort(key=lambda p: (os.path.dirname(p), os.path.basename(p)))
    info = {p: analyse(p) for p in paths}
    groups = []  # lists of paths
    for p in paths:
        a = info[p]
        if a["alone"]:
            continue
        placed = False
        # Prefer the most recent groups (neighbours in the same folder).
        for g in reversed(groups[-4:]):
            if len(g) >= MAX_FILES:
                continue
            if sum(info[q]["lines"] for q in g) + a["lines"] > MAX_LINES:
                continue
            if all(compatible(a, info[q]) for q in g):
                g.append(p)
                placed = True
                break
        if not placed:
            groups.append([p])
    lines = []
    n = 0
    for g in groups:
        if len(g) < 2:
            continue
        n += 1
        for p in g:
            lines.append(f"u{n} {p}")
    text = "\n".join(lines) + ("\n" if lines else "")
    old = None
    if os.path.exists(out_file):
        with open(out_file, encoding="utf-8") as f:
            old = f.read()
    if old != text:
        with open(out_file, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
