-- Experiment database (.Xdb): experiments, their crop rotations, the management
-- of each rotation component, initial conditions and measured data.
-- Every table starts with dbnum; ExpID is the first column and RcID the second
-- of the tables that carry them, so the editor's "Show IDs" rule can hide them.
-- Ids are time stamps yyyymmddhhmmss held as DOUBLE; years and days of year are
-- whole numbers; "Y"/"N" switches and one-letter codes are CHAR(1).

CREATE TABLE [Experiments] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]     DOUBLE,                 -- experiment id (yyyymmddhhmmss)
  [Title]     VARCHAR(255) COLLATE NOCASE,     -- title shown in lists and captions
  [Person]    VARCHAR(255) COLLATE NOCASE,     -- person responsible
  [Address]   VARCHAR(255) COLLATE NOCASE,     -- address of the person
  [Location]  VARCHAR(255) COLLATE NOCASE,     -- site of the experiment
  [NYrs]      SMALLINT,                        -- number of years simulated
  [NRrepSq]   SMALLINT,                        -- number of replications (DSSAT NREPS; imported, not read)
  [ISimI]     CHAR(1) COLLATE NOCASE,          -- start of simulation code (DSSAT START; imported, not read)
  [SYear]     SMALLINT,                        -- start year of the simulation
  [SDOY]      SMALLINT,                        -- start day of year (1..366)
  [Frop]      SMALLINT,                        -- output interval, days (a results row every Frop-th day)
  [SoilID]    VARCHAR(10) COLLATE NOCASE,      -- soil id (Soil_Base of a soil file)
  [StationID] CHAR(4) COLLATE NOCASE,          -- weather station id (Stations of a weather file)
  [WSTA]      VARCHAR(8) COLLATE NOCASE,       -- weather file the DSSAT experiment file names (DSSAT WSTA, e.g. "UFGA8201" for UFGA8201.WTH); imported, named when a run finds no weather
  [ISwWat]    CHAR(1) COLLATE NOCASE,          -- water balance switch, "Y"/"N"
  [ISwNit]    CHAR(1) COLLATE NOCASE,          -- nitrogen switch, "Y"/"N"
  [ISwPho]    CHAR(1) COLLATE NOCASE,          -- phosphorus switch, "Y"/"N"
  [ISwSym]    CHAR(1) COLLATE NOCASE,          -- symbiosis switch (DSSAT SYMBI; imported, not read)
  [ISwPot]    CHAR(1) COLLATE NOCASE,          -- potassium switch (DSSAT POTAS; imported, not read)
  [ISwDis]    CHAR(1) COLLATE NOCASE,          -- diseases switch (DSSAT DISES; imported, not read)
  [MeWth]     CHAR(1) COLLATE NOCASE,          -- weather method code (DSSAT WTHER; imported, not read)
  [MeSIC]     CHAR(1) COLLATE NOCASE,          -- initial soil conditions method (DSSAT INCON; imported, not read)
  [MeSLi]     CHAR(1) COLLATE NOCASE,          -- light interception method (DSSAT LIGHT; imported, not read)
  [MeEvp]     CHAR(1) COLLATE NOCASE,          -- evapotranspiration method (DSSAT EVAPO; imported, not read)
  [MeInf]     CHAR(1) COLLATE NOCASE,          -- infiltration method (DSSAT INFIL; imported, not read)
  [MePho]     CHAR(1) COLLATE NOCASE,          -- photosynthesis method (DSSAT PHOTO; imported, not read)
  [soilfp]    VARCHAR(255) COLLATE NOCASE,     -- path of the soil file last chosen in the editor
  [weatherfp] VARCHAR(255) COLLATE NOCASE      -- path of the weather file last chosen in the editor
);
CREATE UNIQUE INDEX [Experiments_Key] ON [Experiments] ([ExpID]);

CREATE TABLE [Experiments_Notes] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE,                     -- experiment id
  [Notes] LONGTEXT COLLATE NOCASE              -- free notes on the experiment
);
CREATE UNIQUE INDEX [Experiments_Notes_Key] ON [Experiments_Notes] ([ExpID]);

CREATE TABLE [Rotation_Components] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]    DOUBLE,                  -- experiment id
  [RcID]     DOUBLE,                           -- rotation component id (yyyymmddhhmmss)
  [OrderNum] INTEGER,                          -- position in the rotation, 1..n
  [Title]    VARCHAR(255) COLLATE NOCASE,      -- title of the component
  [IPltI]    CHAR(1) COLLATE NOCASE,           -- planting timing: R/Y dated, A automatic, N none
  [IIrrI]    CHAR(1) COLLATE NOCASE,           -- irrigation timing: R/Y dated, D days after planting, A/F automatic, N none
  [IFerI]    CHAR(1) COLLATE NOCASE,           -- fertilizer timing: R/Y, D, A, F, N
  [IResI]    CHAR(1) COLLATE NOCASE,           -- residue timing: R/Y, D, A, F, N
  [ITilI]    CHAR(1) COLLATE NOCASE,           -- tillage timing: R/Y, D, A, N
  [IHarI]    CHAR(1) COLLATE NOCASE            -- harvest timing: R/Y, D, A automatic, M at maturity, G
);
CREATE UNIQUE INDEX [Rotation_Components_Key] ON [Rotation_Components] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Planting] (
  [dbnum]      INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]      DOUBLE,                -- experiment id
  [RcID]       DOUBLE,                         -- rotation component id
  [CropMod]    CHAR(1) COLLATE NOCASE,         -- crop model: "S" simple, "C" complex
  [SpeciesID]  VARCHAR(10) COLLATE NOCASE,     -- species code (Simple_Crop / Complex_Species_Base, Crop_Par)
  [CultivarID] VARCHAR(10) COLLATE NOCASE,     -- cultivar of the complex crop (Complex_Cultivar)
  [Year]       SMALLINT,                       -- planting year
  [DOY]        SMALLINT,                       -- planting day of year
  [EYear]      SMALLINT,                       -- emergence year (imported, not read)
  [EDOY]       SMALLINT,                       -- emergence day of year (imported, not read)
  [PPop]       REAL,                           -- plant population at seeding, plants/m2
  [PPoe]       REAL,                           -- plant population at emergence, plants/m2 (imported, not read)
  [PlMe]       CHAR(5) COLLATE NOCASE,         -- planting method code (DSSAT PLME; imported, not read)
  [PlDs]       CHAR(5) COLLATE NOCASE,         -- plant distribution code (DSSAT PLDS; imported, not read)
  [RowSpc]     REAL,                           -- row spacing, cm
  [AZIR]       REAL,                           -- row direction, degrees from north (imported, not read)
  [SDepth]     REAL,                           -- sowing depth, cm
  [SdWtPl]     REAL,                           -- seed weight, kg/ha (imported, not read)
  [SdAge]      REAL,                           -- transplant age, days (imported, not read)
  [ATemp]      REAL,                           -- transplant environment temperature, C (imported, not read)
  [PlPH]       REAL                            -- plants per hill (imported, not read)
);
CREATE INDEX [Mgt_Planting_Component] ON [Mgt_Planting] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Planting_Auto] (
  [dbnum]  INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]  DOUBLE,                    -- experiment id
  [RcID]   DOUBLE,                             -- rotation component id
  [FYear]  SMALLINT,                           -- first year of the planting window
  [FDOY]   SMALLINT,                           -- first day of year of the planting window
  [LYear]  SMALLINT,                           -- last year of the planting window
  [LDOY]   SMALLINT,                           -- last day of year of the planting window
  [SwPltL] REAL,                               -- lower limit of available soil water, %
  [SwPltH] REAL,                               -- upper limit of available soil water, %
  [SwPltD] REAL,                               -- depth of the soil water test, cm
  [PTx]    REAL,                               -- maximum mean soil temperature, C
  [PTTn]   REAL                                -- minimum mean soil temperature, C
);
CREATE INDEX [Mgt_Planting_Auto_Component] ON [Mgt_Planting_Auto] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Irrigation_App] (
  [dbnum]  INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]  DOUBLE,                    -- experiment id
  [RcID]   DOUBLE,                             -- rotation component id
  [Year]   SMALLINT,                           -- year of the application
  [DOY]    SMALLINT,                           -- day of year of the application
  [DAP]    SMALLINT,                           -- days after planting of the application
  [IrrCod] VARCHAR(10) COLLATE NOCASE,         -- irrigation code (Irr_Par), e.g. "IR001"
  [Amt]    REAL                                -- amount, mm
);
CREATE INDEX [Mgt_Irrigation_App_Component] ON [Mgt_Irrigation_App] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Irrigation_Auto] (
  [dbnum]  INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]  DOUBLE,                    -- experiment id
  [RcID]   DOUBLE,                             -- rotation component id
  [DSoil]  REAL,                               -- management depth of the water test, cm
  [ThetaC] REAL,                               -- threshold of available water, %
  [AIrAm]  REAL,                               -- fixed amount per irrigation, mm
  [IAMe]   VARCHAR(10) COLLATE NOCASE,         -- irrigation method code (Irr_Par)
  [EffIrr] REAL,                               -- irrigation efficiency, fraction
  [IEPt]   REAL,                               -- end point of available water, %
  [IOff]   CHAR(5) COLLATE NOCASE              -- growth stage code that ends the applications
);
CREATE INDEX [Mgt_Irrigation_Auto_Component] ON [Mgt_Irrigation_Auto] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Fertilizer_App] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]    DOUBLE,                  -- experiment id
  [RcID]     DOUBLE,                           -- rotation component id
  [Year]     SMALLINT,                         -- year of the application
  [DOY]      SMALLINT,                         -- day of year of the application
  [DAP]      SMALLINT,                         -- days after planting of the application
  [IFType]   VARCHAR(10) COLLATE NOCASE,       -- fertilizer type (Fert_Par), e.g. "FE001"
  [FerCode]  CHAR(5) COLLATE NOCASE,           -- application method code (DSSAT FACD; imported, not read)
  [DFert]    DOUBLE,                           -- depth of placement, cm
  [ANFer]    DOUBLE,                           -- nitrogen applied, kg N/ha
  [APFer]    DOUBLE,                           -- phosphorus applied, kg P/ha
  [AKFer]    REAL,                             -- potassium applied, kg K/ha (imported, not read)
  [ACFer]    REAL,                             -- calcium applied, kg/ha (imported, not read)
  [AOFer]    REAL,                             -- other element applied, kg/ha (imported, not read)
  [FOCod]    CHAR(5) COLLATE NOCASE,           -- other element code (DSSAT FOCD; imported, not read)
  [FerDecRt] DOUBLE,                           -- release rate of the fertilizer, fraction/day
  [VolN]     DOUBLE,                           -- share of N volatilized, fraction
  [VolNRate] DOUBLE,                           -- volatilization rate, fraction/day
  [ACrbFer]  DOUBLE,                           -- carbon applied with the fertilizer, kg C/ha
  [FInP]     DOUBLE                            -- share incorporated, %
);
CREATE INDEX [Mgt_Fertilizer_App_Component] ON [Mgt_Fertilizer_App] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Fertilizer_Auto] (
  [dbnum]  INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]  DOUBLE,                    -- experiment id
  [RcID]   DOUBLE,                             -- rotation component id
  [DSoilN] REAL,                               -- management depth of the nitrogen test, cm
  [SoilNC] REAL,                               -- nitrogen threshold, %
  [SoilNX] REAL,                               -- amount per application, kg N/ha
  [NCode]  VARCHAR(10) COLLATE NOCASE,         -- fertilizer material code (Fert_Par)
  [NEnd]   CHAR(5) COLLATE NOCASE              -- growth stage code that ends the applications
);
CREATE INDEX [Mgt_Fertilizer_Auto_Component] ON [Mgt_Fertilizer_Auto] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Residue_App] (
  [dbnum]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]   DOUBLE,                   -- experiment id
  [RcID]    DOUBLE,                            -- rotation component id
  [Year]    SMALLINT,                          -- year of the application
  [DOY]     SMALLINT,                          -- day of year of the application
  [DAP]     SMALLINT,                          -- days after planting of the application
  [ResCode] VARCHAR(10) COLLATE NOCASE,        -- residue code (Residue_Par), e.g. "RE001"
  [Residue] REAL,                              -- residue amount, kg dry matter/ha
  [ResN]    REAL,                              -- N content of the residue, %
  [ResP]    REAL,                              -- P content of the residue, %
  [ResK]    REAL,                              -- K content of the residue, % (imported, not read)
  [RInP]    REAL,                              -- share incorporated, % (imported)
  [DepRes]  REAL,                              -- incorporation depth, cm
  [ResC]    REAL                               -- C content of the residue, %
);
CREATE INDEX [Mgt_Residue_App_Component] ON [Mgt_Residue_App] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Residue_Auto] (
  [dbnum]  INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]  DOUBLE,                    -- experiment id
  [RcID]   DOUBLE,                             -- rotation component id
  [RIP]    REAL,                               -- share of residue incorporated, %
  [NResDL] SMALLINT,                           -- days after harvest of the incorporation, days
  [DResMG] REAL                                -- incorporation depth, cm
);
CREATE INDEX [Mgt_Residue_Auto_Component] ON [Mgt_Residue_Auto] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Tillage_App] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE,                     -- experiment id
  [RcID]  DOUBLE,                              -- rotation component id
  [Year]  SMALLINT,                            -- year of the operation
  [DOY]   SMALLINT,                            -- day of year of the operation
  [DAP]   SMALLINT,                            -- days after planting of the operation
  [TImpl] VARCHAR(10) COLLATE NOCASE,          -- tillage implement (Till_Par), e.g. "TI001"
  [TDep]  REAL                                 -- tillage depth, cm
);
CREATE INDEX [Mgt_Tillage_App_Component] ON [Mgt_Tillage_App] ([ExpID], [RcID]);

CREATE TABLE [Mgt_EnvMod_App] (
  [dbnum]  INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]  DOUBLE,                    -- experiment id
  [RcID]   DOUBLE,                             -- rotation component id
  [Year]   SMALLINT,                           -- year the modification starts
  [DOY]    SMALLINT,                           -- day of year the modification starts
  [DAP]    SMALLINT,                           -- days after planting (not used for placing)
  [DayFac] CHAR(1) COLLATE NOCASE,             -- day length operator: A add, S subtract, M multiply, R replace
  [DayAdj] REAL,                               -- day length value, h
  [RadFac] CHAR(1) COLLATE NOCASE,             -- radiation operator
  [RadAdj] REAL,                               -- radiation value, MJ/m2/day
  [TxFac]  CHAR(1) COLLATE NOCASE,             -- maximum temperature operator
  [TxAdj]  REAL,                               -- maximum temperature value, C
  [TnFac]  CHAR(1) COLLATE NOCASE,             -- minimum temperature operator
  [TnAdj]  REAL,                               -- minimum temperature value, C
  [PrcFac] CHAR(1) COLLATE NOCASE,             -- precipitation operator
  [PrcAdj] REAL,                               -- precipitation value, mm
  [CO2Fac] CHAR(1) COLLATE NOCASE,             -- CO2 operator (not used by the run)
  [CO2Adj] REAL,                               -- CO2 value, ppm
  [DptFac] CHAR(1) COLLATE NOCASE,             -- dew point operator (not used by the run)
  [DptAdj] REAL,                               -- dew point value, C
  [WndFac] CHAR(1) COLLATE NOCASE,             -- wind operator (not used by the run)
  [WndAdj] REAL                                -- wind value, km/day
);
CREATE INDEX [Mgt_EnvMod_App_Component] ON [Mgt_EnvMod_App] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Harvest_App] (
  [dbnum]   INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]   DOUBLE,                   -- experiment id
  [RcID]    DOUBLE,                            -- rotation component id
  [Year]    SMALLINT,                          -- year of the harvest
  [DOY]     SMALLINT,                          -- day of year of the harvest
  [DAP]     SMALLINT,                          -- days after planting of the harvest
  [HStg]    CHAR(5) COLLATE NOCASE,            -- harvest stage code (imported, not read)
  [HCom]    CHAR(5) COLLATE NOCASE,            -- harvested component code (imported, not read)
  [HSiz]    CHAR(5) COLLATE NOCASE,            -- harvest size group code (imported, not read)
  [HPc]     REAL,                              -- share of the product harvested, % (imported, not read)
  [HBPc]    REAL,                              -- share of the by-product harvested, %
  [HKnDnPc] REAL                               -- share of the residue knocked down, %
);
CREATE INDEX [Mgt_Harvest_App_Component] ON [Mgt_Harvest_App] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Harvest_Auto] (
  [dbnum]  INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]  DOUBLE,                    -- experiment id
  [RcID]   DOUBLE,                             -- rotation component id
  [HLYear] SMALLINT,                           -- year of the latest harvest date
  [HLDOY]  SMALLINT,                           -- day of year of the latest harvest date
  [HDlay]  SMALLINT,                           -- days after maturity of the harvest, days
  [HPP]    REAL,                               -- share of the product harvested, % (imported)
  [HRP]    REAL                                -- share of the residue harvested, % (imported)
);
CREATE INDEX [Mgt_Harvest_Auto_Component] ON [Mgt_Harvest_Auto] ([ExpID], [RcID]);

CREATE TABLE [Mgt_Chemical_App] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE,                     -- experiment id
  [RcID]  DOUBLE,                              -- rotation component id
  [Year]  SMALLINT,                            -- year of the application
  [DOY]   SMALLINT,                            -- day of year of the application
  [DAP]   SMALLINT,                            -- days after planting of the application
  [ChCod] VARCHAR(10) COLLATE NOCASE,          -- chemical material code (imported, not read)
  [ChAmt] REAL,                                -- amount, kg/ha (imported, not read)
  [ChMet] CHAR(5) COLLATE NOCASE,              -- application method code (imported, not read)
  [ChDep] REAL,                                -- depth of application, cm (imported, not read)
  [ChT]   VARCHAR(10) COLLATE NOCASE           -- chemical target (imported, not read)
);
CREATE INDEX [Mgt_Chemical_App_Component] ON [Mgt_Chemical_App] ([ExpID], [RcID]);

CREATE TABLE [Mgt_SoilAnalysis] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE,                     -- experiment id
  [RcID]  DOUBLE,                              -- rotation component id
  [Year]  SMALLINT,                            -- year of the analysis
  [DOY]   SMALLINT,                            -- day of year of the analysis
  [SMHB]  CHAR(5) COLLATE NOCASE,              -- pH in buffer determination method code
  [SMPX]  CHAR(5) COLLATE NOCASE,              -- phosphorus determination method code
  [SMKE]  CHAR(5) COLLATE NOCASE               -- potassium determination method code
);
CREATE INDEX [Mgt_SoilAnalysis_Component] ON [Mgt_SoilAnalysis] ([ExpID], [RcID]);

CREATE TABLE [Mgt_SoilAnalysis_Lay] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE,                     -- experiment id
  [RcID]  DOUBLE,                              -- rotation component id
  [SABL]  REAL,                                -- layer bottom depth, cm
  [SADM]  REAL,                                -- bulk density, g/cm3
  [SAOC]  REAL,                                -- organic carbon, %
  [SANI]  REAL,                                -- total nitrogen, %
  [SAPHW] REAL,                                -- pH in water
  [SAPHB] REAL,                                -- pH in buffer
  [SAPX]  REAL,                                -- extractable phosphorus, ppm
  [SAKE]  REAL                                 -- exchangeable potassium, cmol/kg
);
CREATE INDEX [Mgt_SoilAnalysis_Lay_Component] ON [Mgt_SoilAnalysis_Lay] ([ExpID], [RcID]);

CREATE TABLE [Mgt_InitialCond] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]    DOUBLE,                  -- experiment id
  [PrCrop]   VARCHAR(10) COLLATE NOCASE,       -- previous crop code (Crop_Par)
  [WResR]    DOUBLE,                           -- root residue of the previous crop, kg/ha
  [WREsND]   REAL,                             -- nodule residue of the previous crop, kg/ha (imported, not read)
  [WResAG]   DOUBLE,                           -- above-ground residue of the previous crop, kg/ha
  [EfInoc]   REAL,                             -- rhizobia number, fraction (imported, not read)
  [EfNFix]   REAL,                             -- rhizobia effectiveness, fraction (imported, not read)
  [KnDnFrac] REAL,                             -- share of the above-ground residue on the surface, fraction
  [TImpl]    VARCHAR(10) COLLATE NOCASE,       -- initial tillage implement (Till_Par)
  [TDep]     DOUBLE,                           -- initial tillage depth, cm
  [Fldd]     REAL,                             -- drain depth, cm
  [Sfdrn]    REAL                              -- drain spacing, m
);
CREATE UNIQUE INDEX [Mgt_InitialCond_Key] ON [Mgt_InitialCond] ([ExpID]);

CREATE TABLE [Mgt_InitialCond_Lay] (
  [dbnum]    INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]    DOUBLE,                  -- experiment id
  [DLayrI]   DOUBLE,                           -- layer bottom depth, cm
  [SWInit]   REAL,                             -- initial soil water, cm3/cm3
  [INinorg]  REAL,                             -- initial inorganic nitrogen (NH4 + NO3), ppm
  [TotP]     REAL,                             -- total phosphorus, ppm
  [P_ActIno] DOUBLE,                           -- active inorganic phosphorus, ppm
  [P_SloIno] DOUBLE,                           -- slow inorganic phosphorus, ppm
  [P_Labile] DOUBLE                            -- labile phosphorus, ppm
);
CREATE UNIQUE INDEX [Mgt_InitialCond_Lay_Key] ON [Mgt_InitialCond_Lay] ([ExpID], [DLayrI]);

-- The measured-data grid hides its first three columns: dbnum, ExpID, FieldName.
CREATE TABLE [Measured_Data] (
  [dbnum]     INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID]     DOUBLE,                 -- experiment id
  [FieldName] VARCHAR(50) COLLATE NOCASE,      -- measured variable (a results field name)
  [Date]      DATETIME,                        -- day of the observation (day serial)
  [Value]     DOUBLE                           -- observed value, in the unit of the variable
);
CREATE INDEX [Measured_Data_Variable] ON [Measured_Data] ([ExpID], [FieldName], [Date]);

CREATE TABLE [Measured_Data_Notes] (
  [dbnum] INTEGER PRIMARY KEY AUTOINCREMENT,
  [ExpID] DOUBLE,                     -- experiment id
  [Notes] LONGTEXT COLLATE NOCASE              -- free notes on the measured data
);
CREATE UNIQUE INDEX [Measured_Data_Notes_Key] ON [Measured_Data_Notes] ([ExpID]);
