// The experiment's initial conditions, applied once at run set-up after the
// soil and its pools exist: the previous crop's root and above-ground
// residues, an initial tillage, the drain depth, and measured soil water,
// mineral nitrogen and phosphorus by depth.
#pragma once

#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "platform/db/Connection.h"
#include "platform/db/Recordset.h"

namespace kelvo::crop {

// Reads the experiment's Mgt_InitialCond row (defaults without one) and
// applies it; Sfdrn receives the drain spacing [m] (-99 without a row). With
// NitrogenOn, the root residue WResR is spread over the first min(NL, 12)
// layers by exp(-3 z / profile depth) and the above-ground residue WResAG is
// placed KnDnFrac on the surface and the rest standing (all standing when an
// initial tillage follows), with Crop_Par of PrCrop from the system
// database; then the tillage TImpl (Till_Par) to TDep. An empty KnDnFrac
// counts as 1 and a value outside 0..1 is held to it, with a warning; an
// unknown tillage code is a warning and no tillage. DrainLayer is the layer
// holding Fldd (-99 for none). The Mgt_InitialCond_Lay rows go through
// ReadInitialLayers. PlantFomC/N/P grow by the residues placed [kg ha-1].
void InitialConditions(db::Connection& XdbConn, db::Connection& GdbConn, soil::SoilProfile& profile,
                       soil::ElementPools& C, soil::ElementPools& N, soil::ElementPools& P,
                       soil::ElementFluxes& CFluxes, soil::ElementFluxes& NFluxes,
                       soil::ElementFluxes& PFluxes, soil::SoilBioParams& params, double ExpID,
                       bool NitrogenOn, float& Sfdrn, double& PlantFomC, double& PlantFomN,
                       double& PlantFomP);

// Lays the measured layer values onto the simulation layers: SWInit onto SW
// (layers below the deepest row take its value; each layer held to its own
// saturation), INinorg [ppm] into nitrogen Labile and Sol, and P_ActIno,
// P_SloIno, P_Labile [ppm] into the phosphorus pools, each pool's Total kept
// in step. A column is applied only when every counted row gives it a value
// of 0 or more. A row without DLayrI is skipped with the warning "Initial
// conditions depth missing for record n"; rows beyond 20 are ignored with a
// warning.
void ReadInitialLayers(db::Recordset& rs, soil::SoilProfile& profile, soil::ElementPools& N,
                       soil::ElementPools& P, const soil::SoilBioParams& params);

// Whether the experiment's Mgt_InitialCond_Lay rows set the soil's labile N
// (ReadInitialLayers applies their INinorg): at least one row counts and
// every counted row gives INinorg. Reads the rows silently.
bool InitialNitrogenByLayer(db::Connection& XdbConn, double ExpID);

}  // namespace kelvo::crop
