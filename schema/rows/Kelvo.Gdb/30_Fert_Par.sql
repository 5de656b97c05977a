-- Fertilizer materials, keyed by the DSSAT fertilizer material code (FMCD of
-- the experiment file, stored by the import in IFType; the run looks the code
-- up trimmed). Names follow the DSSAT fertilizer code list.
--
-- Columns:
--   NO3Frac, NH4Frac, UreaFrac  share of the material's N as nitrate, ammonium
--                               and urea (fractions, summing to 1 for N
--                               fertilizers, 0 for materials without N); the
--                               run uses UreaFrac to blend the urea hydrolysis
--                               rate into the N release rate of soil layers
--   FerDecRt                    release rate of the applied material into the
--                               labile pools, fraction per day at optimal
--                               temperature and moisture
--   VolN                        share of the N left on the soil surface that is
--                               lost as ammonia, %
--   VolNRate                    daily rate of that loss, fraction per day
--
-- Sources: N forms from the composition of the materials (IFDC/UNIDO 1998,
-- Fertilizer Manual, Kluwer). VolN: ammonia loss factors of surface-applied
-- fertilizers, FAO/IFA (2001, "Global estimates of gaseous emissions of NH3,
-- NO and N2O from agricultural land") and Bouwman, Boumans & Batjes (2002,
-- Global Biogeochem. Cycles 16(2):1024): urea about 20 %, ammonium sulphate
-- 10 %, diammonium phosphate 8 %, UAN 10 %, ammonium nitrate and calcium
-- ammonium nitrate 2 to 3 %, anhydrous and aqua ammonia 4 % (injected; only the
-- part left on the surface counts), nitrates 0. VolNRate 0.2 d-1: most ammonia
-- from urea is lost in the first week after application. FerDecRt: soluble
-- salts dissolve within days (0.5 d-1); urea super granules and rock phosphate
-- release slowly; liming materials carry no N or P and their rate is not used.

INSERT INTO [Fert_Par]
  ([Code], [Name], [NO3Frac], [NH4Frac], [UreaFrac], [FerDecRt], [VolN], [VolNRate])
VALUES
  ('FE001', 'Ammonium nitrate',            0.50, 0.50, 0.00, 0.50,  2, 0.20),
  ('FE002', 'Ammonium sulfate',            0.00, 1.00, 0.00, 0.50, 10, 0.20),
  ('FE003', 'Ammonium nitrate sulfate',    0.25, 0.75, 0.00, 0.50,  5, 0.20),
  ('FE004', 'Anhydrous ammonia',           0.00, 1.00, 0.00, 0.80,  4, 0.30),
  ('FE005', 'Urea',                        0.00, 0.00, 1.00, 0.50, 20, 0.20),
  ('FE006', 'Diammonium phosphate',        0.00, 1.00, 0.00, 0.50,  8, 0.20),
  ('FE007', 'Monoammonium phosphate',      0.00, 1.00, 0.00, 0.50,  4, 0.20),
  ('FE008', 'Calcium nitrate',             1.00, 0.00, 0.00, 0.50,  0, 0.00),
  ('FE009', 'Aqua ammonia',                0.00, 1.00, 0.00, 0.80,  4, 0.30),
  ('FE010', 'Urea ammonium nitrate',       0.25, 0.25, 0.50, 0.50, 10, 0.20),
  ('FE011', 'Calcium ammonium nitrate',    0.50, 0.50, 0.00, 0.50,  2, 0.20),
  ('FE012', 'Ammonium polyphosphate',      0.00, 1.00, 0.00, 0.50,  5, 0.20),
  ('FE013', 'Single super phosphate',      0.00, 0.00, 0.00, 0.30,  0, 0.00),
  ('FE014', 'Triple super phosphate',      0.00, 0.00, 0.00, 0.30,  0, 0.00),
  ('FE015', 'Liquid phosphoric acid',      0.00, 0.00, 0.00, 0.80,  0, 0.00),
  ('FE016', 'Potassium chloride',          0.00, 0.00, 0.00, 0.50,  0, 0.00),
  ('FE017', 'Potassium nitrate',           1.00, 0.00, 0.00, 0.50,  0, 0.00),
  ('FE018', 'Potassium sulfate',           0.00, 0.00, 0.00, 0.50,  0, 0.00),
  ('FE019', 'Urea super granules',         0.00, 0.00, 1.00, 0.10, 20, 0.20),
  ('FE020', 'Dolomitic limestone',         0.00, 0.00, 0.00, 0.01,  0, 0.00),
  ('FE021', 'Rock phosphate',              0.00, 0.00, 0.00, 0.002, 0, 0.00),
  ('FE022', 'Calcitic limestone',          0.00, 0.00, 0.00, 0.01,  0, 0.00);
