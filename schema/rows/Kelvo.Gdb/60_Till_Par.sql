-- Tillage implements, keyed by the DSSAT tillage implement code (TIMPL of the
-- experiment file, stored in TImpl; the run looks it up trimmed).
--
-- Columns (all dimensionless but PondFac):
--   BDFac     relative loosening of the bulk density at the surface: the tilled
--             bulk density is (1 - f x BDFac) x the settled one, f falling from 1
--             at 1 cm to 0 at the tillage depth
--   KsMcFac   relative rise of the saturated conductivity at the surface, in the
--             same way: (1 + f x KsMcFac) x the settled value
--   PondFac   surface storage the implement leaves (ridges, clods), cm
--   MixFrac   mixing efficiency over the tilled depth, 0 (none) .. 1 (complete)
--   KnDnFrac  share of the standing dead residue knocked down onto the surface
--   DecomFac  strength of the tillage boost of decomposition (the multiplier
--             becomes 1 + f x DecomFac right after tillage, then settles)
--
-- Sources: MixFrac follows the mixing efficiencies of the SWAT tillage database
-- (Neitsch et al. 2011, SWAT Theoretical Documentation 2009, tillage
-- operations; from the EPIC implement data of Williams et al. 1984): moldboard
-- plow about 0.95, disks 0.6 to 0.85, chisels 0.3 to 0.7, field cultivators
-- 0.3, row cultivators 0.25, harrows 0.2, planters and drills 0.1 to 0.2,
-- no-till planters and drills 0.05. KnDnFrac follows the flattening of standing
-- residue by the operation in the RUSLE2/WEPP operation data (USDA-ARS): nearly
-- all for plows and disks, much less for planters. BDFac, KsMcFac and PondFac
-- lie within the loosening, conductivity gains and random roughness measured
-- after tillage (Green, Ahuja & Benjamin 2003, Geoderma 116:3-27; Allmaras et
-- al. 1966, USDA Cons. Res. Rep. 7): primary tillage loosens the surface by 20
-- to 30 % and can double to triple the conductivity, secondary tillage much
-- less. DecomFac is a Kelvo default: primary tillage about doubles the decay of
-- the mixed surface soil right after tillage (Balesdent, Chenu & Balabane 2000,
-- Soil Tillage Res. 53:215-230, on the protection of organic matter lost by
-- tillage). A roller packer compacts, which the model does not raise the bulk
-- density for; its loosening is 0.
-- TI031 to TI041: codes that DSSAT experiment files use (TI033, TI034 and TI041
-- among the experiments shipped with Kelvo) whose implement names were not
-- available here; they carry the factors of a generic secondary tillage pass.
-- Give them their implement's name and factors when you know them.

INSERT INTO [Till_Par]
  ([Code], [Name], [BDFac], [KsMcFac], [PondFac], [MixFrac], [KnDnFrac], [DecomFac])
VALUES
  ('TI001', 'V-Ripper',                         0.15, 1.0, 1.0, 0.10, 0.3, 0.30),
  ('TI002', 'Subsoiler',                        0.15, 1.0, 1.0, 0.10, 0.3, 0.30),
  ('TI003', 'Moldboard plow 20 cm depth',       0.30, 1.5, 2.5, 0.95, 1.0, 1.00),
  ('TI004', 'Chisel plow, sweeps',              0.20, 1.0, 2.0, 0.55, 0.8, 0.60),
  ('TI005', 'Chisel plow, straight point',      0.20, 1.0, 2.0, 0.45, 0.7, 0.60),
  ('TI006', 'Chisel plow, twisted shovels',     0.20, 1.0, 2.0, 0.70, 0.9, 0.70),
  ('TI007', 'Disk plow',                        0.25, 1.2, 2.0, 0.85, 1.0, 0.80),
  ('TI008', 'Disk, 1-way',                      0.20, 1.0, 1.5, 0.70, 0.9, 0.60),
  ('TI009', 'Disk, tandem',                     0.20, 1.0, 1.5, 0.60, 0.9, 0.60),
  ('TI010', 'Disk, double offset',              0.20, 1.0, 1.5, 0.65, 0.9, 0.60),
  ('TI011', 'Cultivator, field',                0.15, 0.8, 1.0, 0.30, 0.6, 0.40),
  ('TI012', 'Cultivator, row',                  0.10, 0.6, 1.0, 0.25, 0.4, 0.30),
  ('TI013', 'Cultivator, ridge till',           0.10, 0.6, 2.0, 0.40, 0.6, 0.40),
  ('TI014', 'Harrow, spike',                    0.10, 0.5, 0.6, 0.20, 0.5, 0.20),
  ('TI015', 'Harrow, tine',                     0.10, 0.5, 0.6, 0.20, 0.5, 0.20),
  ('TI016', 'Lister',                           0.15, 0.8, 3.0, 0.80, 0.9, 0.50),
  ('TI017', 'Bedder',                           0.15, 0.8, 3.0, 0.55, 0.8, 0.50),
  ('TI018', 'Blade cultivator',                 0.10, 0.5, 0.8, 0.10, 0.3, 0.20),
  ('TI019', 'Fertilizer applicator, anhydrous', 0.05, 0.3, 0.5, 0.15, 0.3, 0.10),
  ('TI020', 'Manure injector',                  0.10, 0.5, 0.8, 0.40, 0.5, 0.30),
  ('TI021', 'Mulch treader',                    0.05, 0.3, 0.5, 0.15, 0.5, 0.10),
  ('TI022', 'Plank',                            0.05, 0.2, 0.3, 0.10, 0.5, 0.10),
  ('TI023', 'Roller packer',                    0.00, 0.0, 0.2, 0.05, 0.6, 0.05),
  ('TI024', 'Drill, double-disk',               0.05, 0.2, 0.3, 0.15, 0.2, 0.10),
  ('TI025', 'Drill, deep furrow',               0.05, 0.3, 0.8, 0.20, 0.3, 0.10),
  ('TI026', 'Planter, row',                     0.05, 0.2, 0.4, 0.15, 0.2, 0.10),
  ('TI027', 'Drill, no-till',                   0.02, 0.1, 0.2, 0.05, 0.1, 0.05),
  ('TI028', 'Planter, no-till',                 0.02, 0.1, 0.2, 0.05, 0.1, 0.05),
  ('TI029', 'Rod weeder',                       0.05, 0.3, 0.5, 0.10, 0.3, 0.10),
  ('TI030', 'Rotary hoe',                       0.05, 0.3, 0.5, 0.10, 0.2, 0.10),
  ('TI031', 'Implement TI031 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI032', 'Implement TI032 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI033', 'Implement TI033 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI034', 'Implement TI034 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI035', 'Implement TI035 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI036', 'Implement TI036 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI037', 'Implement TI037 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI038', 'Implement TI038 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI039', 'Implement TI039 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI040', 'Implement TI040 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40),
  ('TI041', 'Implement TI041 (secondary)',      0.15, 0.8, 1.0, 0.40, 0.6, 0.40);
