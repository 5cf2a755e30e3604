// Loading the platform's applicom library and resolving its four functions.
#pragma once

#include "fieldbus/applicom.hpp"
#include "fieldbus/bindreport.hpp"

// Binds the library; on any problem nothing is bound and the report says why.
BindReport bindfieldbuslibrary(FieldbusLibrary& library);
