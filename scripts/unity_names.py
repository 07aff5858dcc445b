#!/usr/bin/env python3
"""The names a source keeps to itself must be its own within its unity batch.

A unity build compiles the sources of a batch as one: what a source declares for itself (in an
anonymous namespace, `static` at namespace scope, a class or a macro of the .cpp) is then seen
by the sources after it. Two such names alike fail the batch's compile, naming neither source
that was added; two that differ only in their parameters become overloads and compile silently.
So no two sources of one batch may define such a name: this check computes the batches as
CMakeLists.txt's vh_unity_batches does (a source's folder and a hash of its path) and fails on a
name two sources of a batch define, naming both.

  unity_names.py          check every batch
  unity_names.py --list   print each source's batch and names (to look at what the check sees)
"""
import hashlib
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent

# Each target whose sources a unity build batches, as CMakeLists.txt globs them.
TARGETS = {
    "varnhold_platform": ["platform/*.cpp"],
    "varnhold_core": ["src/**/*.cpp"],
    "vhtool": ["tools/vhtool/*.cpp"],
    "varnhold_tests": ["tests/**/*.cpp"],
}

# Sources CMakeLists.txt builds alone (VH_UNITY_ALONE): they meet no other in a batch.
ALONE_LIST = re.compile(r"set\(VH_UNITY_ALONE\b(.*?)\)", re.S)
BATCHES = re.compile(r"set\(VH_UNITY_BATCHES\b(.*?)\)", re.S)

IDENT = re.compile(r"[A-Za-z_]\w*")
KEYWORDS = {
    "const", "constexpr", "constinit", "inline", "static", "extern", "thread_local", "volatile",
    "mutable", "unsigned", "signed", "struct", "class", "enum", "union", "typename", "template",
    "auto", "void", "int", "char", "bool", "long", "short", "double", "float", "wchar_t",
    "operator", "noexcept", "override", "final", "explicit", "virtual", "friend", "return",
}


def strip(text):
    """The text without comments, string and character literals (kept as empty quotes)."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(" " + "\n" * text.count("\n", i, j))
            i = j
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            end = n if end < 0 else end + len(m.group(1)) + 2
            out.append('""' + "\n" * text.count("\n", i, end))
            i = end
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isdigit() and i + 1 < n and text[i + 1].isalnum():
                out.append(" ")  # a digit separator: 1'000
                i += 1
                continue
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def declared_name(statement):
    """The name a namespace-scope declaration or definition introduces, or None."""
    s = re.sub(r"\[\[.*?\]\]", " ", statement)
    s = re.sub(r"^\s*template\s*<", "<", s)
    if s.startswith("<"):  # drop the template's parameter list
        depth = 0
        for k, ch in enumerate(s):
            depth += ch == "<"
            depth -= ch == ">"
            if depth == 0:
                s = s[k + 1:]
                break
    s = s.strip()
    if not s or s.startswith(("using namespace", "namespace", "static_assert", "extern \"", "friend")):
        return None
    m = re.match(r"using\s+([A-Za-z_]\w*)\s*=", s)
    if m:
        return m.group(1)
    if s.startswith("using "):
        return None
    m = re.match(r"(?:typedef\b.*?)([A-Za-z_]\w*)\s*(?:\[.*\])?$", s, re.S) if s.startswith("typedef") else None
    if m:
        return m.group(1)
    m = re.match(r"(?:(?:enum\s+(?:class|struct)?)|struct|class|union|enum)\s+([A-Za-z_]\w*)\s*(?:final\b)?\s*(?:[:{]|$)", s)
    if m:
        return m.group(1)
    if re.match(r"(?:struct|class|union|enum)\b", s) and "(" not in s:
        return None  # a forward declaration or an unnamed type
    # A function: the name before the first parenthesis outside angle brackets; a variable: the
    # name before its initialiser or the end.
    head = re.split(r"[=({;]|\[(?!\[)", s, maxsplit=1)[0]
    if "operator" in head:
        return None
    names = [w for w in IDENT.findall(head) if w not in KEYWORDS]
    if names and re.fullmatch(r"[A-Z][A-Z0-9_]*", names[-1]) and s[len(head):].startswith("("):
        return None  # a macro's use: TEST(...), INSTANTIATE_TEST_SUITE_P(...)
    if not names or "::" in head.rstrip().rsplit(" ", 1)[-1]:
        return None
    return names[-1]


def top_level_parts(statement):
    """The statement split at its commas outside brackets."""
    parts, depth, start = [], 0, 0
    for k, ch in enumerate(statement):
        if ch in "([{":
            depth += 1
        elif ch in ")]}":
            depth -= 1
        elif ch == "," and depth == 0:
            parts.append(statement[start:k])
            start = k + 1
    parts.append(statement[start:])
    return parts


def file_local_names(text):
    """(name, line) of every name the source keeps to itself."""
    src = strip(text)
    found = []
    for m in re.finditer(r"^\s*#\s*define\s+([A-Za-z_]\w*)", src, re.M):
        if not re.search(r"^\s*#\s*undef\s+" + m.group(1) + r"\b", src[m.end():], re.M):
            found.append((m.group(1), src.count("\n", 0, m.start()) + 1))
    src = re.sub(r"^\s*#.*(?:\\\n.*)*$", lambda m: "\n" * m.group(0).count("\n"), src, flags=re.M)
    # A stack of scopes: "anon", "ns" (named namespace) or "other" (class, function, initialiser).
    stack = []
    start = 0
    i, n = 0, len(src)

    def at_namespace_scope():
        return all(s in ("anon", "ns") for s in stack)

    def consider(stmt, pos, ending):
        body = stmt.strip()
        if not body or not at_namespace_scope():
            return
        local = "anon" in stack or re.match(r"(?:\[\[.*?\]\]\s*)*(?:template\s*<[^>]*>\s*)?static\b", body)
        is_type = re.match(r"(?:template\s*<.*?>\s*)?(?:struct|class|union|enum)\b", body, re.S) and ending == "{"
        if not local and not is_type:
            return
        line = src.count("\n", 0, pos + len(stmt) - len(stmt.lstrip())) + 1
        name = declared_name(body)
        if name:
            found.append((name, line))
        if ending == ";" and name and "(" not in body.split("=", 1)[0]:
            # int a = 1, b = 2;  every declarator after the first
            for part in top_level_parts(body)[1:]:
                m = re.match(r"\s*[*&]*\s*([A-Za-z_]\w*)\s*(?:=|\[|\{|$)", part)
                if m:
                    found.append((m.group(1), line))

    paren = 0
    while i < n:
        c = src[i]
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif paren == 0 and c == "{":
            stmt = src[start:i]
            ns = re.search(r"(?:^|[;}\s])(inline\s+)?namespace\s*([\w:]*)\s*$", stmt)
            if ns and at_namespace_scope():
                stack.append("ns" if ns.group(2) else "anon")
            else:
                consider(stmt, start, "{")
                if at_namespace_scope() and re.search(r"(?:^|[;}\s])enum\b(?!\s+(?:class|struct)\b)[^;]*$", stmt):
                    # An unscoped enumeration's enumerators are names of the namespace.
                    end = src.find("}", i)
                    for part in top_level_parts(src[i + 1:end]):
                        m = re.match(r"\s*([A-Za-z_]\w*)", part)
                        if m:
                            found.append((m.group(1), src.count("\n", 0, i) + 1))
                if re.search(r"\bextern\s*\"\"\s*$", stmt):
                    stack.append("ns")
                else:
                    stack.append("other")
            start = i + 1
        elif paren == 0 and c == "}":
            if stack:
                stack.pop()
            start = i + 1
            # "};" after a class: the statement is over.
        elif paren == 0 and c == ";":
            stmt = src[start:i]
            if not re.match(r"\s*$", stmt):
                consider(stmt, start, ";")
            start = i + 1
        i += 1
    return found


def sources(patterns):
    files = []
    for p in patterns:
        files.extend(sorted(ROOT.glob(p)))
    return files


def cmake_lists():
    """Without comments."""
    return re.sub(r"#.*", "", (ROOT / "CMakeLists.txt").read_text())


def alone():
    m = ALONE_LIST.search(cmake_lists())
    return set(m.group(1).split()) if m else set()


def batch_of(rel, counts):
    """The batch vh_unity_batches gives the source: its folder and a hash of its path."""
    folder = rel.rsplit("/", 1)[0] if "/" in rel else ""
    count = counts.get(folder, 1)
    return f"{folder}/{int(hashlib.md5(rel.encode()).hexdigest()[:7], 16) % count}"


def batch_counts():
    m = BATCHES.search(cmake_lists())
    return dict((k, int(v)) for k, v in (e.split("=") for e in m.group(1).split())) if m else {}


def main():
    listing = "--list" in sys.argv[1:]
    lonely = alone()
    counts = batch_counts()
    failures = 0
    for target, patterns in TARGETS.items():
        seen = {}  # (batch, name) -> (source, line)
        for path in sources(patterns):
            rel = path.relative_to(ROOT).as_posix()
            if rel in lonely:
                continue
            batch = batch_of(rel, counts)
            names = file_local_names(path.read_text(errors="replace"))
            if listing:
                print(f"{rel} [{batch}]: " + " ".join(sorted({nm for nm, _ in names})))
                continue
            for name, line in names:
                other = seen.setdefault((batch, name), (rel, line))
                if other[0] != rel:
                    print(f"{rel}:{line}: '{name}' is also defined by {other[0]}:{other[1]}, in the same unity "
                          f"batch of {target} ({batch}): give one a name of its own")
                    failures += 1
    if failures:
        print(f"{failures} file-local name(s) meet another in a unity batch")
        return 1
    if not listing:
        print("unity names: no file-local name meets another in a unity batch")
    return 0


if __name__ == "__main__":
    sys.exit(main())
