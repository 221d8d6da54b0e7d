#pragma once
// The parts of Irrlicht the GPU side uses. Irrlicht's umbrella header pulls in irrXML.h, whose
// constructors with template-ids no longer compile as C++20, so the needed headers come one by one.
#include <irrlicht/IGPUProgrammingServices.h>
#include <irrlicht/IMaterialRendererServices.h>
#include <irrlicht/IShaderConstantSetCallBack.h>
#include <irrlicht/ITexture.h>
#include <irrlicht/IVideoDriver.h>
#include <irrlicht/IrrlichtDevice.h>
#include <irrlicht/SIrrCreationParameters.h>

namespace irr {
extern "C" IRRLICHT_API IrrlichtDevice* IRRCALLCONV createDeviceEx(const SIrrlichtCreationParameters& parameters);
}
