# The check of layers_test.sh. Reads, in this order: docs/architecture.md (its table
# of libraries), layers.txt (target|folder|sources|links), the includes
# (file|line|"header or file|line|>header, and file|0| for every file) and the
# target_link_libraries lines of the folders' CMakeLists.txt (grep -Hn). Prints each
# breach as FILE:LINE: what: the rule; exits 1 if there is any.
BEGIN {
    FS = "|"
    # Outside libraries that bring others with them.
    uses["Qt Widgets"] = "Qt Gui"; uses["Qt Gui"] = "Qt Core"; uses["Qt GuiPrivate"] = "Qt Gui"; uses["Qt DBus"] = "Qt Core"
}

function trim(text) { gsub(/^[ \t`]+|[ \t`]+$/, "", text); return text }
function breach(where, what) { print where ": " what; breaches++ }

# can[root, item]: root uses item, through any chain of rows.
function reach(root, name,   parts, n, i) {
    n = split(uses[name], parts, ",")
    for (i = 1; i <= n; i++) {
        if ((root SUBSEP parts[i]) in can) continue
        can[root, parts[i]] = 1
        reach(root, parts[i])
    }
}

function rule(name,   text) {
    text = uses[name]
    if (text == "") return name " may use no other library (docs/architecture.md, the table of arrows)"
    gsub(/,/, ", ", text)
    return name " may use " text " and what those use (docs/architecture.md, the table of arrows)"
}

function may_use(self, name) { return name == self || ((self SUBSEP name) in can) }

# The library a header or source of the tree belongs to, or "".
function owner(path,   folder, stem) {
    if (path in file_owner) return file_owner[path]
    folder = path; sub(/\/[^\/]*$/, "", folder)
    stem = path; sub(/\.[^.\/]*$/, "", stem)
    if (path ~ /\.h$/ && (stem in stem_owner)) return stem_owner[stem]
    if (path ~ /\.h$/ && folder_targets[folder] == 1) return only_target[folder]
    return ""
}

# The outside library an include <header> needs, or "" for the standard and system headers.
function outside_of_header(header) {
    if (header ~ /^Q/) return "Qt"
    if (header ~ /^X11\//) return "X11"
    if (header ~ /^xcb\//) return "xcb"
    if (header ~ /^qpa\//) return "Qt GuiPrivate"
    if (header ~ /^wayland-client/) return "wayland-client"
    if (header ~ /^benchmark\//) return "Google Benchmark"
    if (header ~ /^(gtest|gmock)\//) return "GoogleTest"
    return ""
}

# The table's name for a link item of CMake's.
function link_name(item,   name) {
    if (item in built) return item
    if (item ~ /^Qt6::/) { sub(/^Qt6::/, "Qt ", item); return item }
    if (item ~ /^benchmark::/) return "Google Benchmark"
    if (item ~ /^GTest::/) return "GoogleTest"
    name = item; sub(/.*\//, "", name); sub(/^lib/, "", name); sub(/\.(so|a)(\..*)?$/, "", name)
    return name
}

FILENAME == ARGV[1] {
    if ($0 ~ /^\| *library *\| *folder *\|/) { in_table = 1; next }
    if (in_table && $0 !~ /^\|/) in_table = 0
    if (!in_table || $0 ~ /^\|[- |]+$/) next
    name = trim($2)
    row[name] = FNR
    folder = trim($3); sub(/\/.*/, "", folder)
    row_folder[name] = folder
    n = split($4, parts, ",")
    list = ""
    for (i = 1; i <= n; i++) {
        item = trim(parts[i])
        if (item == "") continue
        list = list (list == "" ? "" : ",") item
        if (parts[i] ~ /`/) project_use[name, item] = 1
    }
    uses[name] = list
    next
}

FILENAME == ARGV[2] && $1 == "~left-out" { left_out[$2] = 1; next }
FILENAME == ARGV[2] {
    built[$1] = 1
    target_folder[$1] = $2
    links[$1] = $4
    if (folder_targets[$2]++ == 0) only_target[$2] = $1
    n = split($3, parts, ";")
    for (i = 1; i <= n; i++) {
        file_owner[parts[i]] = $1
        stem = parts[i]; sub(/\.[^.\/]*$/, "", stem)
        stem_owner[stem] = $1
    }
    next
}

# The table and the build agree: the same libraries in the same folders, arrows one way.
function compare(   name, where, key, pair) {
    compared = 1
    for (name in row) reach(name, name)
    for (name in row) {
        where = "docs/architecture.md:" row[name]
        if (!(name in built) && (row_folder[name] in left_out)) continue
        if (!(name in built)) breach(where, "`" name "` is no library or program of the build")
        else if (row_folder[name] != target_folder[name])
            breach(where, "`" name "` is in " row_folder[name] "/ by the table, in " target_folder[name] "/ by the build")
        if ((name SUBSEP name) in can) breach(where, name " uses itself through its arrows: they must run one way")
        for (key in project_use) {
            split(key, pair, SUBSEP)
            if (pair[1] == name && !(pair[2] in row)) breach(where, name " uses `" pair[2] "`, which has no row")
        }
    }
    for (name in built)
        if (!(name in row))
            breach("docs/architecture.md", "the table of arrows has no row for " name " (" target_folder[name] "/)")
    for (name in row) {
        has_qt[name] = 0
        for (key in can) { split(key, pair, SUBSEP); if (pair[1] == name && pair[2] ~ /^Qt /) has_qt[name] = 1 }
    }
}

!compared { compare() }

FILENAME == ARGV[3] {
    folder = $1; sub(/\/.*/, "", folder)
    if (folder in left_out) next
    self = owner($1)
    if ($2 == 0) {
        if (self == "") breach($1, "is in none of the build's libraries (a .cpp it compiles, or a .h named as one)")
        next
    }
    if (self == "") next
    where = $1 ":" $2
    if ($3 ~ /^>/) {
        header = substr($3, 2)
        need = outside_of_header(header)
        if (need == "" || (need == "Qt" ? has_qt[self] : may_use(self, need))) next
        breach(where, "<" header "> is " need "'s: " rule(self))
        next
    }
    header = substr($3, 2)
    if (header !~ /\//) { folder = $1; sub(/\/[^\/]*$/, "", folder); header = folder "/" header }
    target = owner(header)
    if (target == "") breach(where, "\"" header "\" is in none of the program's libraries: " rule(self))
    else if (!may_use(self, target)) breach(where, "\"" header "\" is " target "'s: " rule(self))
    next
}

FILENAME == ARGV[4] {
    # folder/CMakeLists.txt:LINE:target_link_libraries(NAME ...
    split($0, parts, ":")
    text = $0; sub(/^[^:]*:[^:]*:.*target_link_libraries\([ \t]*/, "", text); sub(/[ \t)].*/, "", text)
    if (!((text) in link_line)) link_line[text] = parts[1] ":" parts[2]
    next
}

END {
    if (!compared) compare()
    for (name in built) {
        n = split(links[name], parts, ";")
        for (i = 1; i <= n; i++) {
            item = link_name(parts[i])
            if (item == "" || may_use(name, item)) continue
            where = (name in link_line) ? link_line[name] : target_folder[name] "/CMakeLists.txt"
            breach(where, name " links " item ": " rule(name))
        }
    }
    exit (breaches > 0)
}
