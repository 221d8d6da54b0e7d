#include "brm/structs/Bdjo.h"
using BdmvFile = brm::structs::BDJO;
#include "bdmv_fuzz.h"
