/*
 * Keeps the shadow techniques in one growable vector, seeded from a constant array, where a
 * technique's id is its index. Lookup, cycling and the label texts all go through Table(), so an
 * added row reaches them at once. Nothing here makes a technique: callers take the row and call
 * its make.
 */
#include "scene/techniques/TechniqueTable.h"

#include "scene/techniques/cube_maps/CubeMapTechnique.h"
#include "scene/techniques/room_textures/RoomTextures.h"

namespace {

// The order must match the header's id constants, 0 to 2, which index these rows directly.
const TechniqueEntry BuiltIn[] = {
    {"textures", "textures", "textury", RoomTextures::Make},
    {"cube", "cube maps", "kubicke mapy", CubeMapTechnique::MakeHard},
    {"cube-pcf", "cube maps PCF", "kubicke mapy PCF", CubeMapTechnique::MakePcf},
};

std::vector<TechniqueEntry>& Table() {
    // Filled from BuiltIn on the first call, so it is ready even for a caller that runs during
    // static initialisation.
    static std::vector<TechniqueEntry> table(std::begin(BuiltIn), std::end(BuiltIn));
    return table;
}

}  // namespace

const std::vector<TechniqueEntry>& TechniqueTable() { return Table(); }

int TechniqueCount() { return static_cast<int>(Table().size()); }

// The reference points into the vector: a later AddTechnique may reallocate and leave it dangling.
const TechniqueEntry& TechniqueAt(TechniqueId technique) {
    const std::vector<TechniqueEntry>& table = Table();
    return technique >= 0 && technique < TechniqueCount() ? table[technique]
                                                          : table[RoomTexturesTechnique];
}

TechniqueId AddTechnique(const TechniqueEntry& entry) {
    Table().push_back(entry);
    return TechniqueCount() - 1;
}

// Rows are only ever appended, so cutting to the built-in count drops just the added ones.
void RemoveAddedTechniques() { Table().resize(std::size(BuiltIn)); }

// Compares exactly, case included; of two rows with one name the earlier wins.
std::optional<TechniqueId> FindTechnique(std::string_view name) {
    for (TechniqueId i = 0; i < TechniqueCount(); ++i)
        if (name == Table()[i].name) return i;
    return std::nullopt;
}

std::string TechniqueNames(const char* separator) {
    std::string names;
    for (const TechniqueEntry& entry : Table()) {
        if (!names.empty()) names += separator;
        names += entry.name;
    }
    return names;
}

// With three rows, 1 gives 2, and 2 gives 0.
TechniqueId NextTechnique(TechniqueId technique) {
    return technique + 1 >= 0 && technique + 1 < TechniqueCount() ? technique + 1
                                                                  : RoomTexturesTechnique;
}

const char* TechniqueLabel(TechniqueId technique, TextLanguage language) {
    const TechniqueEntry& entry = TechniqueAt(technique);
    return language == TextLanguage::English ? entry.english : entry.slovak;
}

const char* StatisticsLabel(TechniqueId technique, TextLanguage language) {
    return TechniqueLabel(technique, language);
}

std::string TechniqueHelpRow(TextLanguage language) {
    std::string row = language == TextLanguage::English ? "V - shadows: " : "V - tiene: ";
    for (TechniqueId i = 0; i < TechniqueCount(); ++i) {
        if (i > 0) row += ", ";
        row += TechniqueLabel(i, language);
    }
    return row;
}
