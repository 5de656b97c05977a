-- Irrigation operations, keyed by the DSSAT irrigation operation code (IROP of
-- an application line, IAME of the automatic irrigation; the import stores the
-- five characters as read). Names follow the DSSAT code list; the unit in the
-- name is that of the amount (Amt). The run applies IR001 to IR005 as water on
-- the soil surface, sets the ponded water with IR006 and the bund height (the
-- maximum ponding depth) with IR009; the others are listed so that their event
-- lines name them, and are not used by the model.

INSERT INTO [Irr_Par] ([Code], [Name])
VALUES
  ('IR001', 'Furrow, mm'),
  ('IR002', 'Alternating furrows, mm'),
  ('IR003', 'Flood, mm'),
  ('IR004', 'Sprinkler, mm'),
  ('IR005', 'Drip or trickle, mm'),
  ('IR006', 'Flood depth, mm'),
  ('IR007', 'Water table depth, mm'),
  ('IR008', 'Percolation rate, mm/day'),
  ('IR009', 'Bund height, mm'),
  ('IR010', 'Puddling'),
  ('IR011', 'Constant flood depth, mm');
