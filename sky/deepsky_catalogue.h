// The deep-sky catalogue as the layer holds it: the zone index and records of
// non_st_float.sph, the label names, the catalogue table, the user's own objects, and
// the description records read by object id.
//
// Every count, offset and length read from a file is checked: a catalogue whose size is
// not 968 + 31 n bytes or whose index points outside its records loads nothing; name
// numbers beyond the name file are dropped; a description request for an unknown class,
// a record beyond the end of its file, a short read or a user id without an entry
// answers false. A missing file is reported once.
#pragma once
#include "sky/deepsky_desc.h"
#include "sky/deepsky_file.h"
#include "framework/vecmath.h"
#include <cstdint>
#include <string>
#include <vector>

class DeepSkyCatalogue {
public:
    // Where the files are: a folder path ("" resolves "CATALOGS:"), and the user file
    // ("" takes it from the settings of the user catalogue).
    void SetFolder(const std::string& folder);
    void SetUserFile(const std::string& path) { m_userFile = path; }

    // Loads the catalogue, the names, the table and the user objects: true when the
    // catalogue file was read (even when it held no valid records).
    bool Load();
    bool Loaded() const { return m_loaded; }
    // (Re)reads the user objects; a missing file leaves the previous ones.
    void LoadUserObjects();

    int RecordCount() const { return int(m_records.size()); }
    const DeepSkyZoneEntry& Zone(int z) const { return m_index[z]; }
    const DeepSkyRecord& Record(int i) const { return m_records[size_t(i)]; }
    // Record i's direction as a unit vector.
    const Vector3& Unit(int i) const { return m_units[size_t(i)]; }
    int NameCount() const { return int(m_names.size()); }
    // The name of name number n (bounded copy), empty when out of range.
    std::string Name(int n) const;
    const std::vector<std::string>& Names() const { return m_names; }
    int UserCount() const { return int(m_user.size()); }
    const DeepSkyUserValues& User(int i) const { return m_user[size_t(i)]; }
    // The record a user object is drawn from.
    static DeepSkyRecord UserRecord(const DeepSkyUserValues& u);
    const std::string& Table() const { return m_table; }

    // The description of an object id in native order; false when it cannot be read.
    bool GetDescription(int32_t id, uint8_t out[kDeepSkyDescMaxSize]);
    // The designation; false (text untouched) when the description cannot be read.
    bool GetDesignation(int32_t id, std::string& out);
    // The line of a catalogue code in a section of the table; empty when missing.
    std::string GetCatalogueName(const char* section, int code) const;

    // Messages about missing or damaged files (default: a message box).
    static void (*s_report)(const char* text);
    // The path of a file of the catalogue folder.
    std::string Path(const char* name) const;

private:
    void ReportOnce(const std::string& text);

    std::string m_folder;
    bool m_folderSet = false;
    std::string m_userFile;
    bool m_loaded = false;
    DeepSkyZoneEntry m_index[kDeepSkyZoneCount] = {};
    std::vector<DeepSkyRecord> m_records;
    std::vector<Vector3> m_units;
    std::vector<std::string> m_names;
    std::string m_table;
    std::vector<DeepSkyUserValues> m_user;
    std::vector<std::string> m_reported;
    // The last description read, so that a window asking every frame reads once.
    int32_t m_cachedId = -1;
    uint8_t m_cached[kDeepSkyDescMaxSize] = {};
    int m_descReads = 0;
};
