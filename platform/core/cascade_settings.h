#pragma once
// One named section of the framework's persistent settings: integer and string
// values under keys. Each section is one file under CASCADE_HOME/settings,
// loaded when the object is made and written atomically (temporary file, fsync,
// rename, mode 0600) by Flush and, when something changed, by the destructor.
// Enumeration follows the order in which keys were first written.
//
// Lines may end in LF or CR-LF. A line that cannot be understood is reported
// with its number (and its key, when only the value is damaged) and skipped.
// A file that exists but cannot be read is reported and never overwritten:
// the object then starts empty, takes values in memory, and refuses Flush.

#include <string>
#include <vector>

#include "platform/core/cascade_string.h"

class CascadeSettings {
  public:
    // Callbacks return true to go on with the enumeration.
    using StringCallback = bool (*)(const char* key, const char* value, void* user);
    using IntegerCallback = bool (*)(const char* key, long value, void* user);

    // Opens `section`, a name of letters, digits, ".", "-" and "_" (such as
    // "org.example.app"); any other name is refused with a message and the
    // object then holds nothing and stores nothing.
    explicit CascadeSettings(const char* section);
    CascadeSettings(const CascadeSettings&) = delete;
    CascadeSettings& operator=(const CascadeSettings&) = delete;
    ~CascadeSettings();

    // True when the section's file exists (readable or not).
    bool SectionExists() const { return d_exists; }
    // True when the section's file exists but could not be read: values
    // written are kept in memory only.
    bool Unreadable() const { return d_unreadable; }
    // Makes the section exist (empty when it did not); stored at once.
    bool CreateSection();
    // Removes the section and all its values from the store (an unreadable
    // file too: the caller asks for it by name); false when the file stays.
    bool DeleteSection();

    // False when the key is absent or holds the other kind of value.
    bool ReadIntegerValue(const char* key, long& value) const;
    bool ReadStringValue(const char* key, CascadeString& value) const;
    // Sets the value (creating the section if needed); the key keeps its place.
    bool WriteIntegerValue(const char* key, long value);
    bool WriteStringValue(const char* key, const char* value);

    void EnumerateStringValues(StringCallback callback, void* user) const;
    void EnumerateIntegerValues(IntegerCallback callback, void* user) const;

    // Stores the section now; false with a message when it cannot be written
    // or the stored copy could not be read (which is then left as it was).
    bool Flush();

    // The file that holds `section`, or "" for an invalid name.
    static std::string SectionPath(const char* section);

  private:
    struct Entry {
        std::string key;
        bool is_integer;
        long integer;
        std::string text;
    };

    void Load();
    // Takes one line of the file (its end of line removed) into d_entries,
    // or reports it.
    void TakeLine(const std::string& line, int line_number);
    // Reports the file as unreadable (errno tells why) and forgets what was read.
    void MarkUnreadable();
    Entry* Find(const char* key);
    const Entry* Find(const char* key) const;
    Entry& Assign(const char* key);

    std::string d_path;
    bool d_exists = false;
    bool d_dirty = false;
    bool d_unreadable = false;
    std::vector<Entry> d_entries;
};
