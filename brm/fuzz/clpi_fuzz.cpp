#include "brm/structs/Clip.h"
using BdmvFile = brm::structs::ClipClpi;
#include "bdmv_fuzz.h"
