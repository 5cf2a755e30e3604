// What the rows of the command table share: the options that every command
// reaching a module takes, and the glue between a row and its command.
#pragma once

#include <algorithm>
#include <any>
#include <cstdint>
#include <string>
#include <vector>

#include "commandline/helpwords.hpp"
#include "commandline/optionrules.hpp"
#include "commandline/values.hpp"
#include "fieldbus/applicom.hpp"
#include "requests/module.hpp"
#include "session/streams.hpp"

constexpr int64_t maxinterval = 3600000;
constexpr int64_t maxtimeout = 86400;

// A row's run, typed by its options struct.
template <typename Options, int (*runas)(const Options&, CommandStreams&, const FieldbusLibrary&)>
int runwith(const std::any& options, CommandStreams& streams, const FieldbusLibrary& library)
{
    return runas(std::any_cast<const Options&>(options), streams, library);
}

inline bool alwaysbus(const std::any& /*options*/)
{
    return true;
}

inline bool neverbus(const std::any& /*options*/)
{
    return false;
}

inline bool askshelp(const std::vector<std::string>& arguments)
{
    return std::any_of(arguments.begin() + 1, arguments.end(), ishelpword);
}

// The options that every command reaching a module takes.
template <typename Options>
bool takeequipmentof(const OptionEntry& entry, const std::string& value, Options& options,
                     std::string& problem)
{
    return takeequipment(entry, value, options.equipment, problem);
}

template <typename Options>
bool takejsonof(const OptionEntry& /*entry*/, const std::string& /*value*/, Options& options,
                std::string& /*problem*/)
{
    options.json = true;
    return true;
}

constexpr OptionEntry equipmententry = {
    "--equipment", "N", "l'equipment del modulo (senza: quello del menu)", 0, lastequipment, 1};
constexpr OptionEntry jsonentry = {"--json", nullptr, "JSON Lines, un oggetto per riga", 0, 0, 1};
