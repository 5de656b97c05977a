-- Results database (.Rdb): what a run wrote for the experiments of the
-- experiment file of the same name: one row per output day, one row per output
-- day and layer (layers -1 to 10), one row per harvested season. Masses in
-- kg/ha unless said otherwise, water amounts in mm.

-- One row per experiment and output day; the values are filled by the daily
-- water-balance, crop and soil biochemistry writers.
CREATE TABLE [Results] (
  [dbnum]        INTEGER PRIMARY KEY AUTOINCREMENT, -- row number
  [ExpID]        DOUBLE,                         -- experiment id
  [RcID]         DOUBLE,                         -- rotation component growing that day
  [Year]         INTEGER,                        -- year of the output day
  [DOY]          INTEGER,                        -- day of year of the output day
  [cDay]         INTEGER,                        -- day count of the run
  [Date]         DATETIME,                       -- output day (day serial)
  [DAP]          INTEGER,                        -- days after planting
  [EPAC]         REAL,                           -- cumulative plant transpiration, mm
  [EPAD]         REAL,                           -- plant transpiration of the day, mm
  [ESAC]         REAL,                           -- cumulative soil evaporation, mm
  [ESAD]         REAL,                           -- soil evaporation of the day, mm
  [ETAC]         REAL,                           -- cumulative evapotranspiration, mm
  [ETAD]         REAL,                           -- evapotranspiration of the day, mm
  [EOAD]         REAL,                           -- potential evapotranspiration of the day, mm
  [SRAA]         REAL,                           -- solar radiation, MJ/m2/day
  [TMNA]         REAL,                           -- minimum air temperature, C
  [TMXA]         REAL,                           -- maximum air temperature, C
  [SWXD]         REAL,                           -- extractable soil water, mm
  [ROFC]         REAL,                           -- cumulative runoff, mm
  [DRNC]         REAL,                           -- cumulative drainage, mm
  [PREC]         REAL,                           -- cumulative rain, mm
  [Rain]         REAL,                           -- rain of the day, mm
  [IRRC]         REAL,                           -- cumulative irrigation, mm
  [POND]         REAL,                           -- ponded water, mm
  [PONDMX]       REAL,                           -- maximum ponding depth, mm
  [RelatvTT]     REAL,                           -- relative thermal time of the simple crop, 0..1
  [dThrTime]     REAL,                           -- thermal time of the day, degree days
  [LAI]          REAL,                           -- leaf area index, m2/m2
  [RadUseEf]     REAL,                           -- radiation use efficiency, g/MJ
  [dBiomass]     REAL,                           -- biomass growth of the day, g/m2
  [RootDep]      REAL,                           -- root depth, cm
  [CWAD]         REAL,                           -- canopy (above-ground) mass, kg/ha
  [GWAD]         REAL,                           -- grain mass, kg/ha
  [RWAD]         REAL,                           -- root mass, kg/ha
  [ColdFac]      REAL,                           -- cold stress factor, 0..1 (1 none)
  [DrghtFac]     REAL,                           -- drought stress factor, 0..1
  [HeatFac]      REAL,                           -- heat stress factor, 0..1
  [NitroFac]     REAL,                           -- nitrogen stress factor, 0..1
  [PhosFac]      REAL,                           -- phosphorus stress factor, 0..1
  [PhotoFac]     REAL,                           -- photoperiod factor, 0..1
  [leafEq]       REAL,                           -- leaf equivalents of the complex crop
  [PhaseDes]     VARCHAR(15) COLLATE NOCASE,     -- name of the current phase (text)
  [LWAD]         REAL,                           -- leaf mass, kg/ha
  [SWAD]         REAL,                           -- stem mass with reserves, kg/ha
  [StemResAD]    REAL,                           -- stem reserves, kg/ha
  [LWAT]         REAL,                           -- leaf mass of the tillers, kg/ha
  [SWAT]         REAL,                           -- stem mass of the tillers, kg/ha
  [StemResAT]    REAL,                           -- stem reserves of the tillers, kg/ha
  [GWAT]         REAL,                           -- grain mass of the tillers, kg/ha
  [CWAT]         REAL,                           -- canopy mass of the tillers, kg/ha
  [RWAT]         REAL,                           -- root mass of the tillers, kg/ha
  [C_FertBl]     REAL,                           -- C in fertilizer, soil layers, kg/ha
  [C_ActInoBl]   REAL,                           -- C active inorganic, soil layers, kg/ha
  [C_SloInoBl]   REAL,                           -- C slow inorganic, soil layers, kg/ha
  [C_ActOrgBl]   REAL,                           -- C active organic, soil layers, kg/ha
  [C_SloOrgBl]   REAL,                           -- C slow organic, soil layers, kg/ha
  [C_ResOrgBl]   REAL,                           -- C resistant organic, soil layers, kg/ha
  [C_RapFOMBl]   REAL,                           -- C rapid fresh organic matter, soil layers, kg/ha
  [C_IntFOMBl]   REAL,                           -- C intermediate fresh organic matter, soil layers, kg/ha
  [C_SloFOMBl]   REAL,                           -- C slow fresh organic matter, soil layers, kg/ha
  [N_FertBl]     REAL,                           -- N in fertilizer, soil layers, kg/ha
  [N_LabileBl]   REAL,                           -- N labile (inorganic), soil layers, kg/ha
  [N_Sol]        REAL,                           -- N in solution, soil layers, kg/ha
  [N_ActOrgBl]   REAL,                           -- N active organic, soil layers, kg/ha
  [N_SloOrgBl]   REAL,                           -- N slow organic, soil layers, kg/ha
  [N_ResOrgBl]   REAL,                           -- N resistant organic, soil layers, kg/ha
  [N_RapFOMBl]   REAL,                           -- N rapid fresh organic matter, soil layers, kg/ha
  [N_SloFOMBl]   REAL,                           -- N slow fresh organic matter, soil layers, kg/ha
  [N_Plants]     REAL,                           -- N in plants, kg/ha
  [NIAD]         REAL,                           -- inorganic N in the soil layers, kg/ha
  [NOAD]         REAL,                           -- organic N in the soil layers, kg/ha
  [P_FertBl]     REAL,                           -- P in fertilizer, soil layers, kg/ha
  [P_ActInoBl]   REAL,                           -- P active inorganic, soil layers, kg/ha
  [P_SloInoBl]   REAL,                           -- P slow inorganic, soil layers, kg/ha
  [P_LabileBl]   REAL,                           -- P labile, soil layers, kg/ha
  [P_Sol]        REAL,                           -- P in solution, soil layers, kg/ha
  [P_ActOrgBl]   REAL,                           -- P active organic, soil layers, kg/ha
  [P_SloOrgBl]   REAL,                           -- P slow organic, soil layers, kg/ha
  [P_ResOrgBl]   REAL,                           -- P resistant organic, soil layers, kg/ha
  [P_RapFOMBl]   REAL,                           -- P rapid fresh organic matter, soil layers, kg/ha
  [P_Plants]     REAL,                           -- P in plants, kg/ha
  [NLCC]         REAL,                           -- cumulative N leached, kg/ha
  [N_Vol]        REAL,                           -- N volatilized, kg/ha
  [N_Harvst]     REAL,                           -- N removed with harvests, kg/ha
  [P_Harvst]     REAL,                           -- P removed with harvests, kg/ha
  [C_RapFOMAb]   REAL,                           -- C rapid fresh organic matter on the surface, kg/ha
  [C_IntFOMAb]   REAL,                           -- C intermediate fresh organic matter on the surface, kg/ha
  [C_SloFOMAb]   REAL,                           -- C slow fresh organic matter on the surface, kg/ha
  [N_RapFOMAb]   REAL,                           -- N rapid fresh organic matter on the surface, kg/ha
  [N_SloFOMAb]   REAL,                           -- N slow fresh organic matter on the surface, kg/ha
  [P_RapFOMAb]   REAL,                           -- P rapid fresh organic matter on the surface, kg/ha
  [C_StDead]     REAL,                           -- C in standing dead material, kg/ha
  [N_StDead]     REAL,                           -- N in standing dead material, kg/ha
  [P_StDead]     REAL,                           -- P in standing dead material, kg/ha
  [C_CO2]        REAL,                           -- cumulative C given off as CO2, kg/ha
  [N_Fix]        REAL,                           -- N fixed, kg/ha
  [C_In]         REAL,                           -- cumulative C input, kg/ha
  [C_Out]        REAL,                           -- cumulative C output, kg/ha
  [C_Net]        REAL,                           -- C input less output, kg/ha
  [N_In]         REAL,                           -- cumulative N input, kg/ha
  [N_Out]        REAL,                           -- cumulative N output, kg/ha
  [N_Net]        REAL,                           -- N input less output, kg/ha
  [P_In]         REAL,                           -- cumulative P input, kg/ha
  [P_Out]        REAL,                           -- cumulative P output, kg/ha
  [P_Net]        REAL                            -- P input less output, kg/ha
);
CREATE UNIQUE INDEX [Results_Key] ON [Results] ([ExpID], [RcID], [Year], [DOY]);

-- One row per experiment, output day and layer.
CREATE TABLE [Results_Layer] (
  [dbnum]        INTEGER PRIMARY KEY AUTOINCREMENT, -- row number
  [ExpID]        DOUBLE,                         -- experiment id
  [RcID]         DOUBLE,                         -- rotation component id
  [Date]         DATETIME,                       -- output day (day serial)
  [Layer]        SMALLINT,                       -- -1 standing dead material, 0 surface, 1..10 soil layers
  [SW]           REAL,                           -- soil water, cm3/cm3
  [ST]           REAL,                           -- soil temperature, C
  [BD]           REAL,                           -- bulk density, g/cm3
  [SWCN]         REAL,                           -- saturated hydraulic conductivity, cm/h
  [RWADL]        REAL,                           -- root mass in the layer, g/m2
  [NIADL]        REAL,                           -- labile (inorganic) N in the layer, kg/ha
  [C_Tot]        REAL,                           -- total C of the soil pools in the layer, kg/ha
  [C_CO2_lay]    REAL,                           -- C given off as CO2 in the layer that day, kg/ha
  [C_ActOrg]     REAL,                           -- C active organic, kg/ha
  [C_SloOrg]     REAL,                           -- C slow organic, kg/ha
  [C_ResOrg]     REAL,                           -- C resistant organic, kg/ha
  [C_RapFOM]     REAL,                           -- C rapid fresh organic matter, kg/ha
  [C_IntFOM]     REAL,                           -- C intermediate fresh organic matter, kg/ha
  [C_SloFOM]     REAL                            -- C slow fresh organic matter, kg/ha
);
CREATE UNIQUE INDEX [Results_Layer_Key] ON [Results_Layer] ([ExpID], [RcID], [Date], [Layer]);

-- One row per harvested season; the soil columns are copied from the last
-- output day's Results row.
CREATE TABLE [Results_Seasonal] (
  [dbnum]        INTEGER PRIMARY KEY AUTOINCREMENT, -- row number
  [PlntYear]     SMALLINT,                       -- planting year
  [PlntDOY]      SMALLINT,                       -- planting day of year
  [ExpID]        DOUBLE,                         -- experiment id
  [RcID]         DOUBLE,                         -- rotation component harvested
  [HrvYear]      INTEGER,                        -- harvest year
  [HrvDOY]       INTEGER,                        -- harvest day of year
  [cDay]         INTEGER,                        -- day count of the run at harvest
  [DAP]          INTEGER,                        -- days after planting at harvest
  [IRRC]         REAL,                           -- cumulative irrigation at harvest, mm
  [leafEq]       REAL,                           -- leaf equivalents of the complex crop
  [PhaseDes]     VARCHAR(15) COLLATE NOCASE,     -- name of the current phase (text)
  [LAI]          REAL,                           -- leaf area index, m2/m2
  [LWAD]         REAL,                           -- leaf mass, kg/ha
  [SWAD]         REAL,                           -- stem mass with reserves, kg/ha
  [StemResAD]    REAL,                           -- stem reserves, kg/ha
  [GWAD]         REAL,                           -- grain mass, kg/ha
  [CWAD]         REAL,                           -- canopy (above-ground) mass, kg/ha
  [RWAD]         REAL,                           -- root mass, kg/ha
  [LWAT]         REAL,                           -- leaf mass of the tillers, kg/ha
  [SWAT]         REAL,                           -- stem mass of the tillers, kg/ha
  [StemResAT]    REAL,                           -- stem reserves of the tillers, kg/ha
  [GWAT]         REAL,                           -- grain mass of the tillers, kg/ha
  [CWAT]         REAL,                           -- canopy mass of the tillers, kg/ha
  [RWAT]         REAL,                           -- root mass of the tillers, kg/ha
  [HIAM]         REAL,                           -- harvest index, fraction
  [ColdFac]      REAL,                           -- cold stress factor, 0..1 (1 none)
  [DrghtFac]     REAL,                           -- drought stress factor, 0..1
  [HeatFac]      REAL,                           -- heat stress factor, 0..1
  [NitroFac]     REAL,                           -- nitrogen stress factor, 0..1
  [PhosFac]      REAL,                           -- phosphorus stress factor, 0..1
  [PhotoFac]     REAL,                           -- photoperiod factor, 0..1
  [C_FertBl]     REAL,                           -- C in fertilizer, soil layers, kg/ha
  [C_ActInoBl]   REAL,                           -- C active inorganic, soil layers, kg/ha
  [C_SloInoBl]   REAL,                           -- C slow inorganic, soil layers, kg/ha
  [C_ActOrgBl]   REAL,                           -- C active organic, soil layers, kg/ha
  [C_SloOrgBl]   REAL,                           -- C slow organic, soil layers, kg/ha
  [C_ResOrgBl]   REAL,                           -- C resistant organic, soil layers, kg/ha
  [C_RapFOMBl]   REAL,                           -- C rapid fresh organic matter, soil layers, kg/ha
  [C_IntFOMBl]   REAL,                           -- C intermediate fresh organic matter, soil layers, kg/ha
  [C_SloFOMBl]   REAL,                           -- C slow fresh organic matter, soil layers, kg/ha
  [N_FertBl]     REAL,                           -- N in fertilizer, soil layers, kg/ha
  [N_LabileBl]   REAL,                           -- N labile (inorganic), soil layers, kg/ha
  [N_Sol]        REAL,                           -- N in solution, soil layers, kg/ha
  [N_ActOrgBl]   REAL,                           -- N active organic, soil layers, kg/ha
  [N_SloOrgBl]   REAL,                           -- N slow organic, soil layers, kg/ha
  [N_ResOrgBl]   REAL,                           -- N resistant organic, soil layers, kg/ha
  [N_RapFOMBl]   REAL,                           -- N rapid fresh organic matter, soil layers, kg/ha
  [N_SloFOMBl]   REAL,                           -- N slow fresh organic matter, soil layers, kg/ha
  [N_Plants]     REAL,                           -- N in plants, kg/ha
  [NIAD]         REAL,                           -- inorganic N in the soil layers, kg/ha
  [NOAD]         REAL,                           -- organic N in the soil layers, kg/ha
  [P_FertBl]     REAL,                           -- P in fertilizer, soil layers, kg/ha
  [P_ActInoBl]   REAL,                           -- P active inorganic, soil layers, kg/ha
  [P_SloInoBl]   REAL,                           -- P slow inorganic, soil layers, kg/ha
  [P_LabileBl]   REAL,                           -- P labile, soil layers, kg/ha
  [P_Sol]        REAL,                           -- P in solution, soil layers, kg/ha
  [P_ActOrgBl]   REAL,                           -- P active organic, soil layers, kg/ha
  [P_SloOrgBl]   REAL,                           -- P slow organic, soil layers, kg/ha
  [P_ResOrgBl]   REAL,                           -- P resistant organic, soil layers, kg/ha
  [P_RapFOMBl]   REAL,                           -- P rapid fresh organic matter, soil layers, kg/ha
  [P_Plants]     REAL,                           -- P in plants, kg/ha
  [NLCC]         REAL,                           -- cumulative N leached, kg/ha
  [N_Vol]        REAL,                           -- N volatilized, kg/ha
  [N_Harvst]     REAL,                           -- N removed with harvests, kg/ha
  [P_Harvst]     REAL,                           -- P removed with harvests, kg/ha
  [C_RapFOMAb]   REAL,                           -- C rapid fresh organic matter on the surface, kg/ha
  [C_IntFOMAb]   REAL,                           -- C intermediate fresh organic matter on the surface, kg/ha
  [C_SloFOMAb]   REAL,                           -- C slow fresh organic matter on the surface, kg/ha
  [N_RapFOMAb]   REAL,                           -- N rapid fresh organic matter on the surface, kg/ha
  [N_SloFOMAb]   REAL,                           -- N slow fresh organic matter on the surface, kg/ha
  [P_RapFOMAb]   REAL,                           -- P rapid fresh organic matter on the surface, kg/ha
  [C_StDead]     REAL,                           -- C in standing dead material, kg/ha
  [N_StDead]     REAL,                           -- N in standing dead material, kg/ha
  [P_StDead]     REAL,                           -- P in standing dead material, kg/ha
  [C_CO2]        REAL,                           -- cumulative C given off as CO2, kg/ha
  [N_Fix]        REAL,                           -- N fixed, kg/ha
  [C_In]         REAL,                           -- cumulative C input, kg/ha
  [C_Out]        REAL,                           -- cumulative C output, kg/ha
  [C_Net]        REAL,                           -- C input less output, kg/ha
  [N_In]         REAL,                           -- cumulative N input, kg/ha
  [N_Out]        REAL,                           -- cumulative N output, kg/ha
  [N_Net]        REAL,                           -- N input less output, kg/ha
  [P_In]         REAL,                           -- cumulative P input, kg/ha
  [P_Out]        REAL,                           -- cumulative P output, kg/ha
  [P_Net]        REAL                            -- P input less output, kg/ha
);
CREATE INDEX [Results_Seasonal_Experiment] ON [Results_Seasonal] ([ExpID]);
