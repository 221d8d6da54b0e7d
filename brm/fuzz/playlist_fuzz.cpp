#include "brm/structs/PlayList.h"
using BdmvFile = brm::structs::PlayListBdmv;
#include "bdmv_fuzz.h"
