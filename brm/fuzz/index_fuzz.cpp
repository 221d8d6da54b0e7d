#include "brm/structs/Index.h"
using BdmvFile = brm::structs::IndexBdmv;
#include "bdmv_fuzz.h"
