// The table of shadow techniques: every technique the program knows, in the order key V
// cycles through them, each with its name on the command line and in the benchmark's rows,
// its label in English and in Slovak, and how it is made for a scene. Whatever names or
// chooses a technique reads it: key V, --technique, the benchmark, the statistics row and the
// help panel's row. A technique is added with a row here and its own files.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/techniques/ShadowTechnique.h"
#include "state/Globals.h"

struct TechniqueEntry {
    const char* name;     // command line and the benchmark's CSV: "cube-pcf"
    const char* english;  // ASCII, as the font shows it: "cube maps PCF"
    const char* slovak;   // "kubicke mapy PCF"
    // The technique for the scene, whose context is current and whose files have loaded; null
    // with a one-line reason ("GLSL 1.20 is missing (the context has 1.10)") where the context
    // cannot run it.
    std::unique_ptr<ShadowTechnique> (*make)(SceneData& scene, std::string& whyNot);
};

// The techniques built in, by their rows. The first is the program's own and the default: it
// runs on every context.
constexpr TechniqueId RoomTexturesTechnique = 0;
constexpr TechniqueId CubeMapsTechnique = 1;
constexpr TechniqueId CubeMapsPcfTechnique = 2;

const std::vector<TechniqueEntry>& TechniqueTable();
int TechniqueCount();
// The row of a technique; the first row for an id outside the table.
const TechniqueEntry& TechniqueAt(TechniqueId technique);
// A new row at the end of the table; its id.
TechniqueId AddTechnique(const TechniqueEntry& entry);
// Back to the built-in rows alone (tests that add one).
void RemoveAddedTechniques();

// The technique of that name, if the table has one.
std::optional<TechniqueId> FindTechnique(std::string_view name);
// The names, between bars, as a usage line lists them: "textures|cube|cube-pcf".
std::string TechniqueNames(const char* separator = "|");
// The technique after this one, and round to the first.
TechniqueId NextTechnique(TechniqueId technique);
// The label in the language.
const char* TechniqueLabel(TechniqueId technique, TextLanguage language);
// How the statistics row names it: its label.
const char* StatisticsLabel(TechniqueId technique, TextLanguage language);
// The help panel's row of key V: "V - shadows: textures, cube maps, cube maps PCF".
std::string TechniqueHelpRow(TextLanguage language);
