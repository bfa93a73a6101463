// The reading order of a hypertext book ("prev_next.dat" in the book's folder): follows
// the page a browser window shows and gives the file of the previous or next page.
//
// List file: section 1, the page names in reading order (file names without folder and
// ".HTM"), closed by a line starting with '}'; then the folder prefix (a virtual path
// ending in ':'); for books in subfolders an optional "SubDirs" line followed by one
// "SUBFOLDER:<TAB>first page index" line per subfolder, closed by '}'. '!' starts a
// comment line. Help Manual names may carry aliases: "NAME|ALIAS|ALIAS|".
#pragma once
#include <string>
#include <vector>

class ColumnTextReader;

class PageSequence {
public:
    // Reads the list at the resolved path; a list that cannot be read gives an empty
    // sequence (its message shown once by the reader).
    explicit PageSequence(const char* listPath);
    virtual ~PageSequence();
    PageSequence(const PageSequence&) = delete;
    PageSequence& operator=(const PageSequence&) = delete;

    // The page of a shown path (a file path or file URL, with '/' or '\' separators)
    // becomes current: 1 when it is in the list; 0 and the current page -1 when not;
    // 0 and unchanged when the path has no separator.
    int SetCurrentFromPath(const char* path);
    int HasPrevious() const;
    int HasNext() const;
    // Step and write the new current page's file path into dst (size bytes); its
    // length. Nothing moves at either end of the list (result 0).
    int GoPrevious(char* dst, int size);
    int GoNext(char* dst, int size);
    // The current page's file (the virtual path resolved); its length, 0 when none.
    int GetCurrentPath(char* dst, int size) const;

    int GetCount() const { return int(m_names.size()); }
    int GetCurrent() const { return m_current; }
    const std::string& GetPrefix() const { return m_prefix; }
    const std::string& GetName(int i) const { return m_names[size_t(i)]; }
    // The virtual path of page i.
    virtual std::string VirtualPath(int i) const;

protected:
    struct Flat {};
    virtual bool IsSameGroup(const std::string& text, int index) const;
    virtual int FindPage(const std::string& folder, const std::string& name) const;
    void LoadList(const char* listPath);

    std::string m_listPath;
    std::string m_prefix;
    std::vector<std::string> m_names;   // capitals
    int m_current = -1;
};

// All pages of the book in one folder.
class FlatPageSequence : public PageSequence {
public:
    explicit FlatPageSequence(const char* listPath) : PageSequence(listPath) {}
    std::string VirtualPath(int i) const override;

protected:
    bool IsSameGroup(const std::string&, int) const override { return true; }
};

// Pages in a list of subfolders.
class SubDirPageSequence : public PageSequence {
public:
    explicit SubDirPageSequence(const char* listPath);
    std::string VirtualPath(int i) const override;
    // The subfolder entry of page i, -1 when none.
    int FindFolder(int i) const;
    struct SubDirEntry {
        std::string folder;
        int firstPage = 0;
    };
    const std::vector<SubDirEntry>& GetSubDirs() const { return m_subDirs; }

protected:
    bool IsSameGroup(const std::string& folder, int index) const override;
    int FindPage(const std::string& folder, const std::string& name) const override;
    void LoadSubDirs();
    std::vector<SubDirEntry> m_subDirs;
};

// The Help Manual: subfolders, and pages that span several files.
class ManualPageSequence : public SubDirPageSequence {
public:
    explicit ManualPageSequence(const char* listPath);
    bool HasAliases(int i) const { return !m_aliases[size_t(i)].empty(); }

protected:
    bool IsSameGroup(const std::string& folder, int index) const override;
    int FindPage(const std::string& folder, const std::string& name) const override;
    std::vector<std::vector<std::string>> m_aliases;
};
