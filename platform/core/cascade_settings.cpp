/*
 * Keeps one section as an ordered list of typed entries in memory, backed by a text file with one
 * line per entry: a type letter, a tab, the escaped key, a tab and the value. The constructor
 * parses that file; reads and writes of values then touch only the list, and writes mark it dirty
 * until Flush replaces the whole file. An object with an empty path takes no values, and one whose
 * file could not be read keeps its values in memory without storing them.
 */
#include "platform/core/cascade_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/cascade_paths.h"

namespace {

constexpr const char* FILE_HEADER = "# cascade settings 1";
constexpr size_t MAX_LINE_BYTES = 1 << 20;

// The name becomes a file name under the settings directory, so a slash is refused, and so is a
// leading dot, which rules out "." and "..".
bool IsValidSectionName(const char* name) {
    if (!name || !*name || name[0] == '.' || strlen(name) > 200) return false;
    for (const char* p = name; *p; ++p) {
        char c = *p;
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Keys and values may hold any byte but NUL; tab, newline, carriage return
// and backslash are escaped so that each entry stays one line.
std::string Escape(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

// Reverses Escape. A backslash at the very end, or one before an unknown letter, makes it fail
// with `out` partly filled, so callers drop the result on false.
bool Unescape(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

// The whole text must be a decimal number: "12x" fails because parsing stops at the x. A number
// outside the range of long is seen only through errno, which is why it is cleared first.
bool ParseInteger(const std::string& text, long& value) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    value = strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

}  // namespace

std::string CascadeSettings::SectionPath(const char* section) {
    if (!IsValidSectionName(section)) return "";
    return CascadeHomeDirectory() + "/settings/" + section;
}

CascadeSettings::CascadeSettings(const char* section) : d_path(SectionPath(section)) {
    if (d_path.empty()) {
        LIRAVA_LOG(core_domain, LOG_ALWAYS, "CascadeSettings: invalid section name \"%s\"\n",
                   section ? section : "(null)");
        return;
    }
    Load();
}

CascadeSettings::~CascadeSettings() {
    // Flush would refuse an unreadable section anyway; testing here avoids a second message about
    // it.
    if (d_dirty && !d_unreadable) Flush();
}

void CascadeSettings::Load() {
    FILE* file = fopen(d_path.c_str(), "rb");
    if (!file) {
        // A missing file is simply a section that does not exist yet. Any other failure means
        // there may be stored values, so later writes to the file must be blocked.
        if (errno != ENOENT) MarkUnreadable();
        return;
    }
    d_exists = true;
    std::string line;
    int line_number = 0;
    bool line_too_long = false;
    auto take_line = [&]() {
        ++line_number;
        // A file edited on Windows ends its lines with CR-LF; the store
        // itself writes a CR in a key or value as "\r", never raw.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The header line starts with '#', so it is skipped like any comment and its number is not
        // checked.
        if (line_too_long || line.empty() || line[0] == '#') return;
        TakeLine(line, line_number);
    };
    int c;
    while ((c = fgetc(file)) != EOF) {
        if (c == '\n') {
            take_line();
            line.clear();
            line_too_long = false;
        } else if (line.size() < MAX_LINE_BYTES) {
            line += static_cast<char>(c);
        } else {
            line_too_long = true;
        }
    }
    // The last line may lack its newline. After a final newline `line` is empty, so nothing is
    // counted twice.
    if (!line.empty()) take_line();
    bool failed = ferror(file) != 0;
    // Saved because fclose may change errno, which MarkUnreadable prints.
    int error = errno;
    fclose(file);
    if (failed) {
        errno = error;
        MarkUnreadable();
    }
}

void CascadeSettings::MarkUnreadable() {
    LIRAVA_LOG(core_domain, LOG_ALWAYS,
               "CascadeSettings: cannot read %s: %s; it is left as it is\n", d_path.c_str(),
               strerror(errno));
    d_entries.clear();
    d_exists = true;
    d_unreadable = true;
}

void CascadeSettings::TakeLine(const std::string& line, int line_number) {
    // In "i<tab>volume<tab>7" tab1 is 1 and tab2 is 8, so the key is the 6 characters from 2 and
    // the value starts at 9. Escape leaves no raw tab in a key, so the second tab always ends it.
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    Entry entry{};
    bool keyed = tab2 != std::string::npos && tab1 == 1 && (line[0] == 'i' || line[0] == 's') &&
                 Unescape(line.substr(2, tab2 - 2), entry.key) && !entry.key.empty();
    // A key already in the list counts as damage too: the entry taken first stays, and keys remain
    // unique, as Find expects.
    if (!keyed || Find(entry.key.c_str())) {
        LIRAVA_LOG(core_domain, LOG_ALWAYS, "CascadeSettings: ignoring damaged line %d of %s\n",
                   line_number, d_path.c_str());
        return;
    }
    entry.is_integer = line[0] == 'i';
    bool parsed = Unescape(line.substr(tab2 + 1), entry.text);
    if (parsed && entry.is_integer) parsed = ParseInteger(entry.text, entry.integer);
    if (!parsed) {
        LIRAVA_LOG(core_domain, LOG_ALWAYS,
                   "CascadeSettings: ignoring the value of %s on line %d of %s: \"%s\" is not %s\n",
                   entry.key.c_str(), line_number, d_path.c_str(), line.substr(tab2 + 1).c_str(),
                   entry.is_integer ? "a number" : "a valid text");
        return;
    }
    // For an integer the text only carried the digits to the parser.
    if (entry.is_integer) entry.text.clear();
    d_entries.push_back(std::move(entry));
}

// Searches from the front. The pointer holds only until the list next grows or is cleared, since
// the vector may move its entries.
CascadeSettings::Entry* CascadeSettings::Find(const char* key) {
    if (!key) return nullptr;
    for (Entry& entry : d_entries)
        if (entry.key == key) return &entry;
    return nullptr;
}

const CascadeSettings::Entry* CascadeSettings::Find(const char* key) const {
    return const_cast<CascadeSettings*>(this)->Find(key);
}

// Reusing the entry found is what keeps a key's place when its value or kind changes; a new key
// goes to the end. Callers have already refused a null or empty key.
CascadeSettings::Entry& CascadeSettings::Assign(const char* key) {
    if (Entry* entry = Find(key)) return *entry;
    d_entries.push_back(Entry{key, false, 0, {}});
    return d_entries.back();
}

bool CascadeSettings::CreateSection() {
    if (d_path.empty()) return false;
    if (d_exists) return true;
    // Set first, because Flush refuses a section that does not exist.
    d_exists = true;
    return Flush();
}

bool CascadeSettings::DeleteSection() {
    if (d_path.empty()) return false;
    // A file that is already gone counts as deleted; on any other error the values in memory stay
    // as they were.
    if (unlink(d_path.c_str()) != 0 && errno != ENOENT) return false;
    d_entries.clear();
    d_exists = false;
    // With the dirty flag cleared, the destructor does not bring the file back. Clearing the
    // unreadable flag lets later writes be stored again.
    d_dirty = false;
    d_unreadable = false;
    return true;
}

bool CascadeSettings::ReadIntegerValue(const char* key, long& value) const {
    const Entry* entry = Find(key);
    if (!entry || !entry->is_integer) return false;
    value = entry->integer;
    return true;
}

bool CascadeSettings::ReadStringValue(const char* key, CascadeString& value) const {
    const Entry* entry = Find(key);
    if (!entry || entry->is_integer) return false;
    value = CascadeString(entry->text);
    return true;
}

// Changes memory only, and turns a string under the same key into an integer. An empty key is
// refused here because TakeLine would reject its line on the next load.
bool CascadeSettings::WriteIntegerValue(const char* key, long value) {
    if (d_path.empty() || !key || !*key) return false;
    Entry& entry = Assign(key);
    entry.is_integer = true;
    entry.integer = value;
    entry.text.clear();
    d_exists = d_dirty = true;
    return true;
}

bool CascadeSettings::WriteStringValue(const char* key, const char* value) {
    if (d_path.empty() || !key || !*key) return false;
    Entry& entry = Assign(key);
    entry.is_integer = false;
    entry.integer = 0;
    // A null value is stored as the empty string, so the key still exists afterwards.
    entry.text = value ? value : "";
    d_exists = d_dirty = true;
    return true;
}

// The callback must not write to or delete this section: adding an entry may move the vector while
// the loop walks it.
void CascadeSettings::EnumerateStringValues(StringCallback callback, void* user) const {
    for (const Entry& entry : d_entries)
        if (!entry.is_integer && !callback(entry.key.c_str(), entry.text.c_str(), user)) return;
}

void CascadeSettings::EnumerateIntegerValues(IntegerCallback callback, void* user) const {
    for (const Entry& entry : d_entries)
        if (entry.is_integer && !callback(entry.key.c_str(), entry.integer, user)) return;
}

bool CascadeSettings::Flush() {
    // After DeleteSection this returns false until a value is written or CreateSection is called,
    // so a deleted section does not reappear as an empty file.
    if (d_path.empty() || !d_exists) return false;
    if (d_unreadable) {
        LIRAVA_LOG(core_domain, LOG_ALWAYS,
                   "CascadeSettings: %s could not be read, so it is not overwritten\n",
                   d_path.c_str());
        return false;
    }
    std::string dir = d_path.substr(0, d_path.rfind('/'));
    if (!CascadeMakeDirectories(dir, 0700)) {
        LIRAVA_LOG(core_domain, LOG_ALWAYS, "CascadeSettings: cannot create %s\n", dir.c_str());
        return false;
    }
    std::string data = std::string(FILE_HEADER) + "\n";
    for (const Entry& entry : d_entries) {
        data += entry.is_integer ? "i\t" : "s\t";
        data += Escape(entry.key) + "\t";
        // Digits and a minus sign need no escaping, while a text does, or a newline in it would
        // split the entry.
        data += entry.is_integer ? std::to_string(entry.integer) : Escape(entry.text);
        data += "\n";
    }
    AtomicFileWriter writer;
    bool ok = writer.Open(d_path, false);
    if (ok) {
        fwrite(data.data(), 1, data.size(), writer.File());
        ok = writer.Commit();
    }
    if (!ok) {
        LIRAVA_LOG(core_domain, LOG_ALWAYS, "CascadeSettings: cannot store %s: %s\n",
                   d_path.c_str(), strerror(errno));
        return false;
    }
    // Cleared only on success, so after a failed store the destructor tries again.
    d_dirty = false;
    return true;
}
