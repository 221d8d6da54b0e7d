#include "brm/structs/Index.h"
using BdmvFile = brm::structs::MovieObjectBdmv;
#include "bdmv_fuzz.h"
