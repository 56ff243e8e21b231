#pragma once
// The show.json of a root: which of its items the tabs hide. A JSON array of
// {"label": text, "show": number}, written back by the home-screen editor.
#include <string>
#include <vector>

struct ShowConf {
    std::string label;
    bool show = true;
};

// The items of one list grouped by their root, one show.json each.
struct ShowConfList {
    std::string rootDir;
    std::vector<ShowConf> list;
};

// The entries of the show.json of the root being loaded; replaced by every
// loadShowConf.
extern std::vector<ShowConf> sShowConfList;

// Fills sShowConfList from the root's show.json (left empty when the file is
// missing or invalid). Returns 0.
int loadShowConf(const char *root);
// Writes the root's show.json from the list; an empty list writes nothing.
// Returns 0.
int saveShowConf(const char *rootDir, const std::vector<ShowConf> &list);
// 1 or 0 for the item of that label in sShowConfList; 1 when it has none.
int showOfLabel(const std::string &label);
