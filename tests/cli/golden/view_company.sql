-- Applied after 01-first-run/input.sql (the golden company) for the page tests: E005 and E006 are paid
-- like E003 (listed and updated), E006 twice as much; E005's code and
-- names hold markup characters, E006's names letters outside
-- Windows-1252. EΩ7's code cannot be held by the run's records, so its
-- payroll is not found and it is not calculated.
INSERT INTO EMP SELECT 'E<5>&"''', '<script>alert(1)</script> & "comillas"', '''simples''',
  F_ANTIGUEDAD, TIPO_NOMINA, 'C005', REL_LABORAL, PROCEDIMTO, PORC_RET, FACT_PREST, 'R005', ESTADO, IND_P_LIQ
  FROM EMP WHERE EMPLEADO = 'E003';
INSERT INTO EMP SELECT 'E006', 'Ωμέγα', '李四', F_ANTIGUEDAD, TIPO_NOMINA, 'C006', REL_LABORAL,
  PROCEDIMTO, 7.25, FACT_PREST, 'R006', ESTADO, IND_P_LIQ FROM EMP WHERE EMPLEADO = 'E003';
INSERT INTO EMP SELECT 'EΩ7', 'Ωμέγα', 'Ζ', F_ANTIGUEDAD, TIPO_NOMINA, 'C007', REL_LABORAL,
  PROCEDIMTO, 1, FACT_PREST, 'R007', ESTADO, IND_P_LIQ FROM EMP WHERE EMPLEADO = 'E003';
INSERT INTO NOMINA_HIST SELECT 'E<5>&"''', CONCEPTO, FECHA, VALOR FROM NOMINA_HIST WHERE EMPLEADO = 'E003';
INSERT INTO NOMINA_HIST SELECT 'E006', CONCEPTO, FECHA, VALOR * 2 FROM NOMINA_HIST WHERE EMPLEADO = 'E003';
INSERT INTO NOMINA_HIST SELECT 'EΩ7', CONCEPTO, FECHA, VALOR FROM NOMINA_HIST WHERE EMPLEADO = 'E003';
