// SPDX-License-Identifier: GPL-3.0-or-later
// The include layering, read from the sources and the build's own link lines: no layer includes one above it,
// every include is of a library the includer links (directly or through another), every library it links
// directly is included, detail/ folders stay inside their library, and Qt stays out of the window-free layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

/** Lowest first: platform/sys; data; the engines; window-free framework; framework windows; the program. */
const std::map<std::string, int> kRanks = {
    {"tessarin_sys", 0},          {"tessarin_data", 1},      {"tessarin_ui", 1},     {"tessarin_hashing", 2},
    {"tessarin_cipher", 2},       {"tessarin_publickey", 2}, {"tessarin_engine", 2}, {"tessarin_framework", 3},
    {"tessarin_framework_ui", 4}, {"tessarin_resources", 4}, {"tessarin_app", 5},
};
/** The layers that may include Qt. */
const std::set<std::string> kQtLayers = {"tessarin_ui", "tessarin_resources", "tessarin_framework_ui", "tessarin_app"};

// One library of the build. A library without folders has no sources of its own and just passes on
// its links, which the link test treats separately.
struct Layer
{
    std::vector<std::string> folders;
    std::vector<std::string> links;
};

// Empty items are dropped, so "a;;b" gives a and b, and an empty text gives an empty list. The
// tests for folders.empty() rely on that: a single empty name would count as a folder and stand
// for the repository root.
std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ';');)
        if (!item.empty())
            items.push_back(item);
    return items;
}

// Each line reads name|folders|links, with the two lists separated by semicolons. For "x|a;b|y"
// the bars are at 1 and 5, which gives folders a and b and the link y. A file that can't be opened
// yields an empty map, which SetUp reports. If a name occurs twice, the later line replaces the
// earlier one.
std::map<std::string, Layer> ReadManifest()
{
    std::map<std::string, Layer> layers;
    std::ifstream in(TESSARIN_LAYER_MANIFEST);
    for (std::string line; std::getline(in, line);) {
        const size_t a = line.find('|');
        // When there is no first bar, a + 1 wraps to 0 and this search finds nothing either, so
        // the check below covers both cases.
        const size_t b = line.find('|', a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        Layer& layer = layers[line.substr(0, a)];
        layer.folders = SplitList(line.substr(a + 1, b - a - 1));
        layer.links = SplitList(line.substr(b + 1));
    }
    return layers;
}

struct Include
{
    std::string file;   // the including file, from the repository root
    std::string target; // what it names, from the repository root (or <...> as written)
    bool angle = false;
};

class IncludeLayering : public ::testing::Test
{
protected:
    // This runs before every test of the fixture, so each test reads the sources anew and may not
    // count on anything another one left. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        m_layers = ReadManifest();
        // The build may list more libraries than have a rank, so the count is a lower bound and
        // the loop below checks the names one by one.
        ASSERT_GE(m_layers.size(), kRanks.size()) << "the build wrote no layer list";
        for (const auto& [name, rank] : kRanks)
            ASSERT_TRUE(m_layers.count(name)) << name << " is missing from the build's layer list";
        // The map has to be complete before the folders are walked, because the last pass uses it
        // to tell listed folders from unlisted ones.
        for (const auto& [name, layer] : m_layers)
            for (const std::string& folder : layer.folders)
                m_folderLayer[folder] = name;
        const fs::path root = TESSARIN_SOURCE_DIR;
        for (const auto& [folder, name] : m_folderLayer) {
            // This iterator does not descend. A listed subfolder has its own entry in the map, and
            // unlisted ones are left to the pass below, which takes just their headers.
            for (const auto& entry : fs::directory_iterator(root / folder)) {
                const std::string ext = entry.path().extension().string();
                if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
                    Scan(fs::relative(entry.path(), root).generic_string());
            }
        }
        // Header folders without sources of their own (hashing/detail) belong to the library above them.
        for (const auto& [name, layer] : m_layers)
            for (const std::string& folder : layer.folders)
                for (const auto& entry : fs::recursive_directory_iterator(root / folder))
                    if (entry.is_directory() && !m_folderLayer.count(fs::relative(entry.path(), root).generic_string()))
                        for (const auto& file : fs::directory_iterator(entry.path()))
                            if (file.path().extension() == ".h")
                                Scan(fs::relative(file.path(), root).generic_string());
    }

    /** The library of a file by its folder (the longest listed folder that holds it); empty for none. */
    std::string LayerOf(const std::string& file) const
    {
        std::string best;
        size_t bestLength = 0;
        for (const auto& [folder, name] : m_folderLayer) {
            // The slash check keeps a folder from matching a longer name: "data" must not claim
            // "database/x.h". With both "a" and "a/b" listed, "a/b/x.h" goes to "a/b" because the
            // longer match wins, whatever the order of the map.
            if (file.size() > folder.size() && file.compare(0, folder.size(), folder) == 0 &&
                file[folder.size()] == '/' && folder.size() > bestLength) {
                best = name;
                bestLength = folder.size();
            }
        }
        return best;
    }

    /** Every library that name links, directly or through others. */
    std::set<std::string> Closure(const std::string& name) const
    {
        // The set also guards against cycles, since a library is queued just the first time it is
        // seen. The starting name is not in the result unless a cycle leads back to it. If x links
        // y and y links z, the result for x is y and z.
        std::set<std::string> seen;
        std::vector<std::string> open{name};
        while (!open.empty()) {
            const std::string next = open.back();
            open.pop_back();
            const auto it = m_layers.find(next);
            // A link without a line of its own stays in the result but leads no further.
            if (it == m_layers.end())
                continue;
            for (const std::string& link : it->second.links)
                if (seen.insert(link).second)
                    open.push_back(link);
        }
        return seen;
    }

    // This is a plain text search without a preprocessor, so an include inside an inactive #if
    // branch counts as well. A line that starts with // does not, since its first character is no
    // hash sign.
    void Scan(const std::string& file)
    {
        std::ifstream in(fs::path(TESSARIN_SOURCE_DIR) / file);
        const std::string folder = fs::path(file).parent_path().generic_string();
        for (std::string line; std::getline(in, line);) {
            const size_t hash = line.find_first_not_of(" \t");
            if (hash == std::string::npos || line.compare(hash, 1, "#") != 0)
                continue;
            // Blanks are allowed between the hash sign and the word, as in "#  include".
            const size_t word = line.find_first_not_of(" \t", hash + 1);
            if (word == std::string::npos || line.compare(word, 7, "include") != 0)
                continue;
            // Whichever of the two opening signs comes first decides the form. An include that
            // names a macro has neither and is skipped.
            const size_t open = line.find_first_of("\"<", word + 7);
            if (open == std::string::npos)
                continue;
            const size_t close = line.find(line[open] == '"' ? '"' : '>', open + 1);
            if (close == std::string::npos)
                continue;
            // For #include "data/x.h" the quotes are at 9 and 18, so 8 characters from 10 on are
            // taken.
            Include include{file, line.substr(open + 1, close - open - 1), line[open] == '<'};
            // A quoted name with a slash is taken as starting at the repository root, which is
            // what LayerOf expects.
            if (!include.angle && include.target.find('/') == std::string::npos)
                include.target = folder + "/" + include.target; // beside the including file
            m_includes.push_back(include);
        }
    }

    std::map<std::string, Layer> m_layers;
    std::map<std::string, std::string> m_folderLayer;
    std::vector<Include> m_includes;
};

TEST_F(IncludeLayering, NoLayerIncludesOneAboveIt)
{
    std::vector<std::string> wrong;
    for (const Include& include : m_includes) {
        if (include.angle)
            continue;
        const std::string from = LayerOf(include.file);
        const std::string to = LayerOf(include.target);
        // Files outside the listed folders, such as quoted third-party headers, have no layer and
        // are not judged.
        if (from.empty() || to.empty() || from == to)
            continue;
        // Equal ranks are refused too: tessarin_hashing and tessarin_cipher both have rank 2 and
        // may not include each other. A library with folders needs an entry in kRanks, or at()
        // throws.
        if (kRanks.at(to) >= kRanks.at(from))
            wrong.push_back(include.file + " (" + from + ") includes " + include.target + " (" + to + ")");
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
    // With nothing scanned the list of offenders would be empty and the test would pass without
    // having looked at anything.
    EXPECT_GT(m_includes.size(), 500u) << "the sources were read";
}

TEST_F(IncludeLayering, IncludesFollowTheLinkLines)
{
    std::vector<std::string> unlinked;
    std::map<std::string, std::set<std::string>> included; // library -> libraries its files include
    for (const Include& include : m_includes) {
        if (include.angle)
            continue;
        const std::string from = LayerOf(include.file);
        const std::string to = LayerOf(include.target);
        if (from.empty() || to.empty() || from == to)
            continue;
        // Recorded before the link check, so the second half of the test sees unlinked includes as
        // well.
        included[from].insert(to);
        if (!Closure(from).count(to))
            unlinked.push_back(include.file + " (" + from + ") includes " + include.target + " (" + to + ")");
    }
    EXPECT_TRUE(unlinked.empty()) << ::testing::PrintToString(unlinked);

    // A library links only what it includes (an interface library counts when one of its members is included).
    std::vector<std::string> unused;
    for (const auto& [name, layer] : m_layers) {
        if (layer.folders.empty())
            continue;
        for (const std::string& link : layer.links) {
            std::set<std::string> members{link};
            // Every link of a library with folders needs its own line in the manifest, since at()
            // throws otherwise. For a link without folders no file could ever be included, so the
            // libraries behind it count instead.
            if (m_layers.at(link).folders.empty())
                members = Closure(link);
            const bool used = std::any_of(members.begin(), members.end(),
                                          [&](const std::string& m) { return included[name].count(m) != 0; });
            if (!used)
                unused.push_back(name + " links " + link + " but includes nothing of it");
        }
    }
    EXPECT_TRUE(unused.empty()) << ::testing::PrintToString(unused);
}

TEST_F(IncludeLayering, DetailFoldersStayInsideTheirLibrary)
{
    std::vector<std::string> wrong;
    for (const Include& include : m_includes) {
        // Scan has already put the folder in front of names without a slash, so an include between
        // neighbours in a detail folder is seen here too and passes as the same library.
        if (include.angle || include.target.find("/detail/") == std::string::npos)
            continue;
        if (LayerOf(include.file) != LayerOf(include.target))
            wrong.push_back(include.file + " includes " + include.target);
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

TEST_F(IncludeLayering, QtStaysOutOfTheWindowFreeLayers)
{
    std::vector<std::string> wrong;
    for (const Include& include : m_includes) {
        const std::string from = LayerOf(include.file);
        if (!include.angle || from.empty() || kQtLayers.count(from))
            continue;
        // The comparison is case-sensitive: <QString> is caught, while <queue> is not.
        if (include.target.compare(0, 1, "Q") == 0 || include.target.compare(0, 3, "qt/") == 0)
            wrong.push_back(include.file + " includes <" + include.target + ">");
    }
    EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

} // namespace
