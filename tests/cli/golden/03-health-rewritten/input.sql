-- The third run: RetVlrUVT back to 30000, the health denominator still 6
-- and tracing still off. The health variables written by the first run
-- now exist, so they are rewritten with the new monthly amount; E002's
-- reference code changes, which an existing variable does not take.
UPDATE CPT_PARAM SET VALOR = '30000' WHERE CONCEPTO = 'RF01' AND PARAMETRO = 'RetVlrUVT';
UPDATE EMP SET DATO_EMV = 'R902' WHERE EMPLEADO = 'E002';
