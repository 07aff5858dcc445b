#!/usr/bin/env python3
"""One opener and one CSV reader.

Every file the program reads goes through plat::openInputFile (the media and fonts directly,
every data file and save through vh::readWholeFile), which refuses what is no regular file, a
link out of its folder and a file past its size; every ';'-separated line is split by the CSV
reader, which bounds a record before its fields are made. A file of ALLOWED may do otherwise,
for its reason.

  one_reader.py             checks the program's sources (src, platform, app, tools); exit 1 on a hit
  one_reader.py FILE...     checks these files
  one_reader.py --self-test checks the checks on a table of snippets
"""
import os
import re
import subprocess
import sys

ALLOWED = {
    'platform/input_file.cpp': 'the opener',
    'platform/input_file.h': 'the opener',
    'src/base/paths.cpp': 'vh::readWholeFile, through the opener',
    'src/base/csv_reader.cpp': 'the CSV reader',
    'src/base/csv_rows.cpp': 'the CSV reader',
    'src/base/userfolder.cpp': "the user's folder settings, read within 64 KiB before the log's folder exists",
    'src/base/safe_folder.cpp': 'opens the files and folders it writes for their handles (sync, locks), reads none',
    'src/base/log_rotation.cpp': 'holds the kept log open while it is removed, reads nothing',
    'platform/decoder/sandbox.cpp': "the decoder's sandbox check tries an open to show it refused, reads nothing",
}

OPENER = 'a file opened outside the one opener (vh::readWholeFile)'
SPLIT = "a ';' line split outside the one CSV reader (base/csv_rows.h)"

# A ';' as a character or string literal, alone or with line ends and blanks (";\r\n").
SEMI = r"""(?:L|u8|u|U)?(?:';'|"(?:\\[nrt]| )*;(?:\\[nrt]| )*")"""
# A call's name; its arguments (balanced parentheses, possibly over several lines) are judged.
CALLS = [
    # fopen and freopen, unless the mode is a literal that only writes ("w", "ab", "wxe").
    (re.compile(r'(?<![\w.>])(?:std::|::)?f(?:re)?open(?:64)?\s*\('), OPENER,
     lambda args: not re.search(r'"[wa][bxe]*"', args)),
    # open and openat for reading; a folder opened for its handle reads nothing.
    (re.compile(r'(?<![\w.>])(?:::)?open(?:at)?(?:64)?\s*\('), OPENER,
     lambda args: re.search(r'\bO_(?:RDONLY|RDWR)\b', args) and not re.search(r'\bO_(?:DIRECTORY|PATH)\b', args)),
    # A ';' searched for or split at.
    (re.compile(r'\b(?:r?find|find_(?:first|last)_(?:not_)?of|find_if|count|split|lazy_split|strchr|strrchr|'
                r'wcschr|wcsrchr|memchr|strpbrk|strcspn|strspn|strsep|getline|is_any_of|char_separator)'
                r'\s*(?:<[^<>()]*>)?\s*\('), SPLIT,
     lambda args: re.search(SEMI, args)),
]
# A name that reads or splits whatever its arguments.
NAMES = [
    (re.compile(r'\b(?:w?i?fstream|basic_i?fstream|w?filebuf|mapped_file(?:_source)?)\b'), OPENER),
    (re.compile(r'\b(?:SDL_RWFromFile|SDL_LoadFile|SDL_LoadBMP|SDL_LoadWAV|IMG_Load(?:Typed)?|Mix_Load\w*?|'
                r'TTF_OpenFont(?:Index)?|copy_file|copy_symlink)\s*\('), OPENER),
    (re.compile(r'(?:\.|->)LoadFile\s*\('), OPENER),
    (re.compile(r'\b(?:std::)?(?:filesystem|fs)::copy\s*\('), OPENER),
    (re.compile(r'\b(?:strtok(?:_r)?|wcstok|tokenizer)\b'), SPLIT),
]


def strip_comments(text):
    """The text with comments and includes blanked (strings kept), so that line numbers stay."""
    text = re.sub(r'(?m)^[ \t]*#[ \t]*include\b.*$', '', text)
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r'[^\n]', ' ', text[i:j]))
            i = j
        elif c in '"\'':
            j = i + 1
            while j < n and text[j] != c and text[j] != '\n':
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def arguments(text, open_paren):
    """What stands between a call's parenthesis and its match (at most 2,000 characters)."""
    depth, i, end = 0, open_paren, min(len(text), open_paren + 2000)
    while i < end:
        c = text[i]
        if c in '"\'':
            j = i + 1
            while j < end and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            i = j
        elif c == '(':
            depth += 1
        elif c == ')':
            depth -= 1
            if depth == 0:
                return text[open_paren + 1:i]
        i += 1
    return text[open_paren + 1:end]


def hits(text):
    """(line, reason) of every way round the opener or the CSV reader in a source text."""
    text = strip_comments(text)
    found = set()
    for call, reason, reads in CALLS:
        for m in call.finditer(text):
            if reads(arguments(text, m.end() - 1)):
                found.add((text.count('\n', 0, m.start()) + 1, reason))
    for name, reason in NAMES:
        for m in name.finditer(text):
            found.add((text.count('\n', 0, m.start()) + 1, reason))
    return sorted(found)


def check(files):
    clean = True
    for f in files:
        if f in ALLOWED:
            continue
        with open(f, encoding='utf-8', errors='replace') as src:
            for line, reason in hits(src.read()):
                print(f'{f}:{line}: {reason}', file=sys.stderr)
                clean = False
    return clean


# (snippet, the reason it is caught for, or None when it passes)
CASES = [
    ('std::ifstream in(path);', OPENER),
    ('std::wifstream in(path);', OPENER),
    ('std::fstream io(path, std::ios::in);', OPENER),
    ('using std::ifstream;\nifstream in(p);', OPENER),
    ('std::basic_ifstream<char> in(p);', OPENER),
    ('std::filebuf b; b.open(p, std::ios::in);', OPENER),
    ('boost::iostreams::mapped_file_source m(p);', OPENER),
    ('std::ofstream out(path);', None),
    ('std::wofstream out(path);', None),
    ('FILE* f = fopen(p.c_str(), "rb");', OPENER),
    ('FILE* f = std::fopen(name, "r");', OPENER),
    ('FILE* f = fopen(\n    path.c_str(),\n    "r+");', OPENER),
    ('FILE* f = fopen(p.c_str(), mode);', OPENER),
    ('FILE* f = freopen(p, "r", stdin);', OPENER),
    ('FILE* f = fopen64(p, "rb");', OPENER),
    ('FILE* f = fopen(p.c_str(), "wb");', None),
    ('FILE* f = fopen(p.c_str(), "a");', None),
    ('FILE* f = fdopen(input.fd(), "rb");', None),
    ('int fd = open(p.c_str(), O_RDONLY);', OPENER),
    ('int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);', OPENER),
    ('int fd = openat(dir, name, O_RDWR);', OPENER),
    ('int fd = ::open(p.c_str(),\n             O_RDONLY);', OPENER),
    ('int fd = ::open(p.c_str(), O_WRONLY | O_CREAT, 0644);', None),
    ('int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);', None),
    ('if (!player->open(path)) return;', None),
    ('file.open(path);', None),
    ('SDL_RWops* rw = SDL_RWFromFile(p, "rb");', OPENER),
    ('void* data = SDL_LoadFile(p.c_str(), &size);', OPENER),
    ('SDL_Surface* s = SDL_LoadBMP(p);', OPENER),
    ('SDL_Surface* s = IMG_Load(p);', OPENER),
    ('Mix_Chunk* c = Mix_LoadWAV(p);', OPENER),
    ('TTF_Font* f = TTF_OpenFont(p, 12);', OPENER),
    ('TTF_Font* f = TTF_OpenFontRW(rw, 1, 12);', None),
    ('fs::copy_file(from, to, ec);', OPENER),
    ('std::filesystem::copy(from, to);', OPENER),
    ('doc.LoadFile(path.c_str());', OPENER),
    ('doc.Parse(text.c_str());', None),
    ('size_t at = line.find(\';\');', SPLIT),
    ('size_t at = line.find(";");', SPLIT),
    ('size_t at = line.rfind(L\';\', end);', SPLIT),
    ('size_t at = line.find_first_of(";\\n");', SPLIT),
    ('size_t at = line.find_first_of(";");', SPLIT),
    ('bool bad = name.find_first_of("/;#[]=") != npos;', None),
    ('#include <fstream>', None),
    ('auto it = std::find(line.begin(), line.end(), \';\');', SPLIT),
    ('auto it = std::find(\n    b, e,\n    \';\');', SPLIT),
    ('auto n = std::count(line.begin(), line.end(), \';\');', SPLIT),
    ('while (std::getline(in, field, \';\')) {}', SPLIT),
    ('const char* at = strchr(s, \';\');', SPLIT),
    ('for (auto f : line | std::views::split(\';\')) {}', SPLIT),
    ('boost::split(fields, line, boost::is_any_of(";"));', SPLIT),
    ('char* t = strtok(buffer, ",");', SPLIT),
    ('size_t at = line.find(\',\');', None),
    ('out << \';\';', None),
    ('text += ";";', None),
    ('// std::ifstream in(path); a comment', None),
    ('/* fopen(p.c_str(), "rb") */', None),
    ('log("line.find(;) is not here");', None),
]


def self_test():
    failed = 0
    for snippet, expected in CASES:
        got = {reason for _, reason in hits(snippet)}
        want = {expected} if expected else set()
        if got != want:
            print(f'one_reader self-test: {snippet!r}: caught as {sorted(got) or "nothing"}, '
                  f'expected {expected or "nothing"}', file=sys.stderr)
            failed += 1
    if failed:
        return False
    print(f'one_reader self-test: {len(CASES)} snippets as expected')
    return True


def main(argv):
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    os.chdir(root)
    if argv[1:] == ['--self-test']:
        return 0 if self_test() else 1
    files = argv[1:] or subprocess.run(
        ['git', 'ls-files', '--', 'src/*.cpp', 'src/*.h', 'platform/*.cpp', 'platform/*.h', 'app/*.cpp',
         'app/*.h', 'tools/*.cpp', 'tools/*.h'], check=True, capture_output=True, text=True).stdout.split()
    if not check(files):
        return 1
    print('one opener, one CSV reader: clean')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
