/*
 * Turns a folder, or a list of files and folders, into a sorted list of files with the kind,
 * format and size of each. It works in two passes: listFolder and scanPaths first gather entries
 * that hold a path and placeholder values, then sniffEntries sorts them and looks into each file.
 * The number of files is therefore known before the first progress call. Most failures become
 * entries of kind Unreadable, which the second pass leaves as they are; scanFolder lets the
 * failure to list its own folder go up to the caller.
 */
#include "import/Scan.h"

#include <algorithm>
#include <system_error>

namespace quelmora::import {
namespace {

namespace fs = std::filesystem;

// A regular file, or a link to one. A link whose target is gone or cannot be looked at is listed too, to be
// reported unreadable; a link to anything else (a folder, a pipe, a device) is not, as those are not.
bool isListedFile(const fs::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_symlink(error))
        return entry.is_regular_file(error);
    const fs::file_status target = fs::status(entry.path(), error);
    return error || fs::is_regular_file(target);
}

// Appends to `entries` in whatever order the system lists the folder. A link to a folder is not
// entered, so a link that points back up the tree cannot make the recursion endless.
void listFolder(const fs::path& folder, bool includeSubfolders, std::vector<ScanEntry>& entries) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::directory_entry& entry = *it;
        std::error_code ignored;
        if (isListedFile(entry)) {
            entries.push_back({.path = entry.path(),
                               .size = 0,
                               .kind = FileKind::NotAPicture,
                               .format = {},
                               .systemMessage = {}});
        } else if (includeSubfolders && !entry.is_symlink(ignored) && entry.is_directory(ignored)) {
            // Opening the subfolder here with an error code turns a refusal into an entry; the
            // recursive call would throw instead and end the listing of the parent with it.
            std::error_code listing;
            fs::directory_iterator probe(entry.path(), listing);
            if (listing)
                entries.push_back({.path = entry.path(),
                                   .size = 0,
                                   .kind = FileKind::Unreadable,
                                   .format = {},
                                   .systemMessage = listing.message()});
            else
                listFolder(entry.path(), true, entries);
        }
    }
    // The loop stops both at the end and on an error, and only this test tells them apart.
    if (error)
        throw fs::filesystem_error("listing a folder", folder, error);
}

// Sorts the listed entries and tells the kind and size of each file.
ScanResult sniffEntries(std::vector<ScanEntry> entries, const ScanOptions& options) {
    ScanResult result;
    result.entries = std::move(entries);
    // Compares plain bytes, not letters as a reader would order them: "B.png" (0x42) comes before
    // "a.png" (0x61).
    std::sort(result.entries.begin(), result.entries.end(),
              [](const ScanEntry& a, const ScanEntry& b) { return a.path.native() < b.path.native(); });
    const std::size_t total = result.entries.size();
    for (std::size_t done = 0; done < total; ++done) {
        if (options.cancel.stop_requested()) {
            result.cancelled = true;
            // Drops the entries not yet looked at, which still hold placeholder kinds: stopped at
            // done = 3 of 10, the result keeps entries 0 to 2.
            result.entries.resize(done);
            break;
        }
        ScanEntry& entry = result.entries[done];
        if (entry.kind != FileKind::Unreadable) {
            SniffResult sniff = sniffPicture(entry.path);
            entry.kind = sniff.kind;
            entry.format = sniff.format;
            entry.systemMessage = std::move(sniff.systemMessage);
            std::error_code error;
            // On failure file_size returns the largest uintmax_t, so the 0 for "unknown" has to be
            // put in its place. The kind found above stays.
            const std::uintmax_t size = fs::file_size(entry.path, error);
            entry.size = error ? 0 : size;
        }
        // Unreadable entries count too, so a scan that is not cancelled ends with done equal to
        // total.
        if (options.progress)
            options.progress(done + 1, total);
    }
    return result;
}

} // namespace

ScanResult scanFolder(const fs::path& folder, const ScanOptions& options) {
    std::vector<ScanEntry> entries;
    listFolder(folder, options.includeSubfolders, entries);
    return sniffEntries(std::move(entries), options);
}

ScanResult scanPaths(const std::vector<fs::path>& paths, const ScanOptions& options) {
    std::vector<ScanEntry> entries;
    // Repeated paths are not merged: a file dropped together with its folder is listed twice.
    for (const fs::path& path : paths) {
        std::error_code error;
        const bool isFolder = fs::is_directory(path, error);
        if (!isFolder && !error && fs::exists(path, error)) {
            entries.push_back(
                {.path = path, .size = 0, .kind = FileKind::NotAPicture, .format = {}, .systemMessage = {}});
            continue;
        }
        try {
            if (isFolder)
                listFolder(path, options.includeSubfolders, entries);
            else
                entries.push_back(
                    {.path = path,
                     .size = 0,
                     .kind = FileKind::Unreadable,
                     .format = {},
                     .systemMessage = std::make_error_code(std::errc::no_such_file_or_directory).message()});
        } catch (const fs::filesystem_error& failure) {
            // Files that listFolder appended before it failed stay in the list beside this entry,
            // and the remaining paths are still scanned.
            entries.push_back({.path = path,
                               .size = 0,
                               .kind = FileKind::Unreadable,
                               .format = {},
                               .systemMessage = failure.code().message()});
        }
    }
    return sniffEntries(std::move(entries), options);
}

} // namespace quelmora::import
