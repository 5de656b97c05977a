// The run's soil readers: SetupSoil reads the experiment's soil (ponding limit
// and layers) from its soil file and lays it onto the simulation layers;
// Setup_Soil_Biochemistry reads the soil's biochemistry columns and the
// kinetic parameters of the system database and prepares the carbon,
// nitrogen and phosphorus pools, fluxes and parameters for the run. The run
// driver calls both once per run, in that order.
#pragma once

#include <string>

#include "model/soil/SoilBioFluxes.h"
#include "model/soil/SoilPools.h"
#include "model/soil/SoilProfile.h"
#include "platform/db/Connection.h"

namespace kelvo::data {

// Reads the soil SoilID from the run's open soil file (SdbConn): PondMax of
// Soil_Base (mm x 0.1: cm) and the Soil_Layers rows in rising Zlyr into input
// layers 1..NLIn (BD, Clay, DUL, LL, TotN, OC, CaCO, SAT, SHF, Silt, SWCN and
// SWCN / 10, Zlyr, pH), then InitSoilProfile. Each empty value is the
// getter's warning and reads -99 (PondMax then -9.9). No Soil_Base row leaves
// PondMax -9.9 with a warning. No layer row is the fatal report " No soil
// layers found for soil " + SoilID; more than 20 rows is a fatal report too
// (InitSoilProfile's); neither builds simulation layers. ok is the verdict of
// InitSoilProfile (false with the warning "Soil not okay"). Database failures
// are fatal reports, never exceptions.
void SetupSoil(db::Connection& SdbConn, const std::string& SoilID, soil::SoilProfile& profile,
               bool& ok);

// Prepares the soil biochemistry after SetupSoil: reads SBioDepF, P_ActIno,
// P_SloIno and P_Labile of every Soil_Layers row (warning and -99 when
// empty), RESET_SOIL_BIO, the C, N and P rows of Soil_Bio_Kinetic_Par from
// the system database (GdbConn) into the rates, the clay factor per layer,
// the environment factors at their set-up values, the flux records sized
// -1..NL, FertRate 0, Sol = Labile x LabInSol in the soil layers, and each
// element's Total. A missing kinetic row is the warning "Soil C kinetic
// parameters not found" (N, P likewise) and leaves that element's rates 0.
// When the profile has no simulation layers (SetupSoil already reported the
// soil fatal) or RESET_SOIL_BIO refuses it, nothing is sized: the run ends
// before its first day anyway.
void Setup_Soil_Biochemistry(db::Connection& SdbConn, const std::string& SoilID,
                             soil::SoilProfile& profile, soil::ElementPools& C,
                             soil::ElementPools& N, soil::ElementPools& P,
                             soil::ElementFluxes& CFluxes, soil::ElementFluxes& NFluxes,
                             soil::ElementFluxes& PFluxes, soil::SoilBioParams& params,
                             db::Connection& GdbConn);

}  // namespace kelvo::data
