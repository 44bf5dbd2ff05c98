-- A tiny company for the golden runs, loaded into a database made by
-- `kolt3 init`. Round amounts so that every expected value can be checked
-- by hand; the run is web mode, period 2025-07-01 .. 2026-06-30 (twelve
-- months, 360 days on the 360-day calendar), year 2026, one UVT = 30000.
--
-- The employees, in the order the selection delivers them (insertion):
--   E001  procedure 1 under rule A, joined 2025-10-01: nine months,
--         fewer days than RettopProc1 (360), so listed with 0 % and
--         procedure 1 and not updated; its health variable is not stored.
--         It is the first employee and leaves Denom_3 = 9 and DIAS = 270
--         behind for the next one.
--   E002  procedure 2, the traced employee (RetDebugEmp = E002): other
--         income, mandatory deductions, health, prepaid health over its
--         cap, housing, dependants; its trace shows the Denom_3 and DIAS
--         that E001 left.
--   E003  procedure 1 under rule A, long-standing: moved to procedure 2
--         with the new percentage.
--   E004  hired on the period end: passed over, no line.
-- What one employee leaves to the next shows in E002's trace: Denom_3
-- (set only by the health step) and the scratch day count DIAS. The
-- declared deductions cannot carry over inside one run: their variable
-- numbers come from the one PRF record (and PRF:Vrb_Dep from the concept),
-- so every calculated employee reads its own values, 0 when it has none.
-- Expected results: listing.txt, trace.txt and records.txt beside this
-- file; every value is worked out there.
-- Later runs on the same database: 02-zero-divisor, 03-health-rewritten,
-- 04-current-limits.

INSERT INTO CPT (CONCEPTO, NOMBRE) VALUES
  ('RF01', 'RETENCION SEMESTRAL'),
  ('0001', 'SALARIO'),
  ('0200', 'INTERESES CESANTIAS'),
  ('0300', 'PENSION OBLIGATORIA'),
  ('0400', 'SALUD OBLIGATORIA');

-- The interest on severance pay is taxable income and also other income.
INSERT INTO AGRUPACION (AGRUPACION, CONCEPTO) VALUES
  ('BASE', '0001'), ('BASE', '0200'), ('OTRI', '0200'), ('PENS', '0300'), ('SALU', '0400');

INSERT INTO PRF (CLASE_TIMP, EXN_SEM, PRC_OBL, VRB_SLD, N_VAR_TRAB) VALUES ('383', 25, 30, 1, 2);
INSERT INTO VSY (SAL_MIN_CONV, SAL_MIN_LEGA, SAL_MIN_EMPR, PORC_SAL_INT, REL_SALIN)
  VALUES (1500000, 1500000, 1500000, 30, '2');
INSERT INTO TNM (TIPO_NOMINA, NOMBRE) VALUES ('MENS', 'MENSUAL');
INSERT INTO VALOR_LEGAL (CLAVE, ANO, VALOR) VALUES ('UVT', '2026', 30000);

-- Article 383 in UVT.
INSERT INTO TABLA_RET (CLASE, DESDE_UVT, HASTA_UVT, TASA, RESTA_UVT, SUMA_UVT) VALUES
  ('383', 0, 95, 0, 0, 0),
  ('383', 95, 150, 19, 95, 0),
  ('383', 150, 360, 28, 150, 10),
  ('383', 360, 640, 33, 360, 69),
  ('383', 640, 945, 35, 640, 162),
  ('383', 945, 2300, 37, 945, 268),
  ('383', 2300, NULL, 39, 2300, 770);

INSERT INTO EMP (EMPLEADO, APELLIDOS, NOMBRES, F_ANTIGUEDAD, TIPO_NOMINA, ID_ALTERNO, REL_LABORAL,
                 PROCEDIMTO, PORC_RET, FACT_PREST, DATO_EMV, ESTADO, IND_P_LIQ) VALUES
  ('E001', 'PEREZ', 'LUIS', '2025-10-01', 'MENS', 'C001', '1', '1', 3.25, 0, 'R001', '', 1),
  ('E002', 'MUÑOZ DÍAZ', 'ANA', '2015-03-10', 'MENS', 'C002', '1', '2', 8.5, 0, 'R002', '', 1),
  ('E003', 'LOPEZ', 'MARIA', '2010-01-01', 'MENS', 'C003', '1', '1', 1.5, 0, 'R003', '', 1),
  ('E004', 'RUIZ', 'PEDRO', '2026-06-30', 'MENS', 'C004', '1', '2', 2, 0, 'R004', '', 1);

-- Monthly pay on the 15th, from the month `first` months after July 2025
-- to June 2026:
--   E001 salary 10000000, pension 400000, health 400000, October to June
--        (nine months: 90000000, 3600000, 3600000);
--   E002 salary 8000000, pension 320000, health 320000, twelve months
--        (96000000, 3840000, 3840000);
--   E003 salary 6000000, pension 240000, health 240000, twelve months
--        (72000000, 2880000, 2880000).
INSERT INTO NOMINA_HIST (EMPLEADO, CONCEPTO, FECHA, VALOR)
WITH RECURSIVE month(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM month WHERE k < 11),
pay(emp, concept, amount, first) AS (VALUES
  ('E001', '0001', 10000000, 3), ('E001', '0300', 400000, 3), ('E001', '0400', 400000, 3),
  ('E002', '0001', 8000000, 0), ('E002', '0300', 320000, 0), ('E002', '0400', 320000, 0),
  ('E003', '0001', 6000000, 0), ('E003', '0300', 240000, 0), ('E003', '0400', 240000, 0))
SELECT emp, concept, date('2025-07-15', '+' || k || ' months'), amount
FROM pay JOIN month ON k >= first;

INSERT INTO NOMINA_HIST (EMPLEADO, CONCEPTO, FECHA, VALOR) VALUES
  -- E002: severance interest, taxable and other income (1200000).
  ('E002', '0200', '2026-02-14', 1200000),
  -- Outside the period: not accumulated.
  ('E002', '0001', '2025-06-30', 8000000),
  ('E002', '0001', '2026-07-01', 8000000),
  -- Inside the period but before E001's hire date, where its period
  -- starts: not accumulated.
  ('E001', '0001', '2025-09-15', 5000000),
  ('E004', '0001', '2026-06-30', 1000000);

-- Worker variables: 1 prepaid health a month, 2 housing interest a month,
-- 3 dependants (a positive value marks them).
INSERT INTO VARIABLE_TRAB (EMPLEADO, NUMERO, VALOR) VALUES
  ('E002', 1, 600000), ('E002', 2, 1000000), ('E002', 3, 1),
  ('E003', 3, 1);

-- Every parameter the policy reads is defined, so none arrives as the
-- default "No", but for the five limits of the 2022 reform (RetTopeExnUVT,
-- RetLimGlbPor, RetLimGlbUVT, RetLimGlbObl, RetLimGlbOtr): left undefined,
-- as in a configuration made before them, they keep the rules as first
-- written; 04-current-limits defines them. Blank groupings switch their
-- accumulation off. Date parameters hold day numbers: 82001 = 2025-07-01,
-- 82365 = 2026-06-30.
INSERT INTO CPT_PARAM (CONCEPTO, PARAMETRO, VALOR) VALUES
  ('RF01', 'RetDebug', '0'),
  ('RF01', 'RetDebugEmp', 'E002'),
  ('RF01', 'RetSemBas', 'BASE'),
  ('RF01', 'RetSemPen', 'PENS'),
  ('RF01', 'RetSemPm1Ps1', 'N'),
  ('RF01', 'RetSemPm1Ps2', 'N'),
  ('RF01', 'RetSemPm1Ps3', 'N'),
  ('RF01', 'RetSemDenB', '12'),
  ('RF01', 'RetDen1Prop', 'N'),
  ('RF01', 'RetSemDenP', '12'),
  ('RF01', 'RetSemDenS', '12'),
  ('RF01', 'RetAgTik', ''),
  ('RF01', 'RetAgrupa_2', ''),
  ('RF01', 'RetAgrupa_Int', ''),
  ('RF01', 'RetSemDenD', '12'),
  ('RF01', 'RetSinActEMP', 'N'),
  ('RF01', 'RetSemPm1Ps4', 'A'),
  ('RF01', 'RettopProc1', '0'),
  ('RF01', 'PRf:NPAG', 'N'),
  ('RF01', 'RetAgrupa_Otr', 'OTRI'),
  ('RF01', 'RetTipAu', 'M'),
  ('RF01', 'RteAgrup_Cpt_Au', ''),
  ('RF01', 'RetFechaCorte', '0'),
  ('RF01', 'RetSinDivDen', 'N'),
  ('RF01', 'RteBaseMes', 'N'),
  ('RF01', 'RetVlrUVT', '30000'),
  ('RF01', 'RteTopDias', '0'),
  ('RF01', 'Prf:TipCld', 'N'),
  ('RF01', 'TopDed', '0'),
  ('RF01', 'PRF:Vrb_Dep', '3'),
  ('RF01', 'PrfFechaCorteE', '0'),
  ('RF01', 'RetTipDivTik', ''),
  ('RF01', 'RetDivTik', ''),
  ('RF01', 'RetAgBaseTik', ''),
  ('RF01', 'RetFactPres', ''),
  ('RF01', 'RetSalTopeBas', ''),
  ('RF01', 'RetNSalTopeBas', ''),
  ('RF01', 'RetTopTik', ''),
  ('RF01', 'RetSalTopeTik', ''),
  ('RF01', 'RetNSalTopeTik', ''),
  ('RF01', 'Prf:TipExe', 'N'),
  ('RF01', 'RetExcAnt', '0'),
  -- 14000 x 100 = 1400000 of exempt income a month.
  ('RF01', 'RetTopeExn', '14000'),
  ('RF01', 'RetTopeDedObl', 'S'),
  ('RF01', 'PrfAgr_Ded_Sl', 'SALU'),
  ('RF01', 'PrfAgrup_Cpt_Sl', 'SALU'),
  ('RF01', 'Prf:VaribSldObl', 'SALUD_OBLIGATORIA'),
  ('RF01', 'Prf:Fechaini', '82001'),
  ('RF01', 'Prf:Fechafin', '82365'),
  ('RF01', 'Prf:NoVerAnt', 'N'),
  ('RF01', 'Prf:SldVlrCero', 'N'),
  ('RF01', 'Prf:VerPerAct', 'N'),
  ('RF01', 'Prf:FechafinN', '0'),
  ('RF01', 'RetAgrupBaseViv', ''),
  ('RF01', 'RetTopViv', '0'),
  ('RF01', 'TopSalud', '0'),
  ('RF01', 'TopDepend', '0'),
  ('RF01', 'PorcDep', '0'),
  ('RF01', 'Ret:DenDep', '');
